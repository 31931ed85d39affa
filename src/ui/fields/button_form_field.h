#pragma once

#include "ui/fields/field_frame.h"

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
    [[nodiscard]] bool isRunning() const { return m_running; }
    // The press road; completes when the action (or the refusal) is done.
    QCoro::Task<> onPressed();

protected:
    void refresh() override;

private:
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool isReadOnly() const { return m_args.isReadonly.value_or(false); }

    bool m_confirmationRequired;
    ButtonType m_type;
    QAbstractButton *m_button = nullptr;
    bool m_running = false;
};
