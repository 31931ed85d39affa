#pragma once

#include "ui/fields/field_frame.h"

#include <QAbstractButton>

// An on/off toggle drawn as a rounded track with a knob; green when on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The control of switchField and checkBox fields. A toggle writes "1" or "0" into the field's
// controller (marking it changed) and into the record's values and flat changed values; the
// position shown is the field's once changed, else the one the value started with.
class SwitchFormField : public FieldControlWidget {
    Q_OBJECT
public:
    // initialOn: the position eValue gave when the card made the control.
    SwitchFormField(FieldArgs args, bool initialOn, QWidget *parent = nullptr);

    [[nodiscard]] ToggleSwitch *toggle() const { return m_toggle; }
    [[nodiscard]] bool isReadOnly() const { return m_args.isReadonly.value_or(false); }

protected:
    void refresh() override;

private:
    void onToggled(bool on);

    bool m_initialOn;
    ToggleSwitch *m_toggle;
    class QLabel *m_label = nullptr;
};
