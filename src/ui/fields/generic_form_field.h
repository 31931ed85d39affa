#pragma once

#include "core/form/field_dispatch.h"
#include "ui/fields/field_frame.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class DeferredSelectCubit;
class FormHeader;
class MenuFormField;

// The field control of every screen. It picks the control of the field's input kind (text with
// scanner, search condition, select, date and time, switch, button, deferred select) and hands it
// what that kind needs. A hidden field takes no room. The kind (and the confirmation flag of a
// button) is fixed when the control is made: newer arguments rebuild the same kind of control.
//
// Form cards make it from the field, its record and the field's place:
//
//     auto *control = new GenericFormField(field, record, FieldPlace{.index = row}, card);
//
// Other screens fill a FieldArgs themselves. The control changes none of its arguments; values
// reach the documents through the controls (the field's text controller, the record's values and
// changed values, the search documents).
class GenericFormField : public QWidget {
    Q_OBJECT
public:
    // The field of a record: FieldArgs::forField(field, record, place).
    GenericFormField(std::shared_ptr<MenuFormField> field, std::shared_ptr<FormHeader> record, FieldPlace place = {},
                     QWidget *parent = nullptr);
    explicit GenericFormField(FieldArgs args, QWidget *parent = nullptr);
    ~GenericFormField() override;

    // Rebuilds from newer arguments; the kind stays the first one.
    void setArgs(FieldArgs args);
    [[nodiscard]] const FieldArgs &args() const { return m_args; }
    [[nodiscard]] FieldControl control() const { return m_control; }
    // The control built for the kind; null for a hidden field or a failed build.
    [[nodiscard]] FieldControlWidget *controlWidget() const { return m_widget; }
    // The required-field message of the control, when it fails its check.
    [[nodiscard]] std::optional<QString> validationMessage() const;
    // One line naming the field for console logs (no values).
    [[nodiscard]] QString viewData() const { return FieldDispatch::viewData(m_args); }
    // The quick search of a deferred-select field, made on first use; null for other kinds.
    [[nodiscard]] DeferredSelectCubit *deferredSelectCubit();
    // A hidden field stays hidden, whoever shows it.
    void setVisible(bool visible) override;

private:
    void build();

    FieldArgs m_args;
    FieldControl m_control;
    bool m_confirmationRequired;
    QPointer<FieldControlWidget> m_widget;
    QWidget *m_error = nullptr;
    DeferredSelectCubit *m_cubit = nullptr;
};
