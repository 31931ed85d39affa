#pragma once

#include "ui/fields/field_frame.h"

#include <QPointer>

class QAbstractButton;

// The control of button fields: a link-style text button (href) or a raised button (normal),
// disabled when read-only, asking "Confirm Action" first when the field wants confirmation. A
// press while the action still runs is ignored.
class ButtonFormField : public FieldControlWidget {
    Q_OBJECT
public:
    // confirmationRequired: the flag GenericFormField took when it was first built.
    ButtonFormField(FieldArgs args, bool confirmationRequired, QWidget *parent = nullptr);

    [[nodiscard]] QAbstractButton *button() const { return m_button; }
    // In a window wider than 600 the box asks for at least 400 (a wrapping row gives it no more
    // than a line); in a narrower one its button's own width. It follows the window's width.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool isRunning() const { return m_running; }
    // The press road; completes when the action (or the refusal) is done.
    QCoro::Task<> onPressed();

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool isReadOnly() const { return m_args.isReadonly.value_or(false); }
    [[nodiscard]] bool inWideWindow() const;

    bool m_confirmationRequired;
    ButtonType m_type;
    QAbstractButton *m_button = nullptr;
    bool m_running = false;
    bool m_wide = false;              // inWideWindow() when the hint was last given
    QPointer<QWidget> m_watchedWindow; // whose resizes may change the hint
};
