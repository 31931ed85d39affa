#pragma once

#include "ui/fields/field_frame.h"

#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class MenuFormField;
class QToolButton;
class TextController;
class GenericFormField;

// The drop-down of a select field over its code -> display value map. A choice is written at
// once (the field's and the caller's controllers, the record); dependent selects of the record are
// narrowed, and every select field rebuilds when the select refresh notifier changes. "View as
// text field" swaps the drop-down for a text input for the rest of the control's life.
class SelectFormField : public FieldControlWidget {
    Q_OBJECT
public:
    explicit SelectFormField(FieldArgs args, QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *comboBox() const { return m_combo; }
    [[nodiscard]] bool isShownAsText() const { return m_textField != nullptr; }
    [[nodiscard]] bool isReadOnly() const;
    [[nodiscard]] std::optional<QString> validationMessage() const override;
    // Swaps the drop-down for a text input (the "View as text field" button).
    void showAsText();

protected:
    void refresh() override;

private:
    void onActivated(int row);
    [[nodiscard]] QString label() const;
    // The field as the record holds it now: a line that narrowed the field's list holds a copy of
    // its own in place of the field its tab's lines share (FormHeader::ownField).
    [[nodiscard]] const MenuFormField *currentField() const;

    QComboBox *m_combo;
    QToolButton *m_swap;
    QLabel *m_label = nullptr;
    QHBoxLayout *m_inputRow;
    GenericFormField *m_textField = nullptr;
    // The text input's own controller, made once when it is first shown.
    std::shared_ptr<TextController> m_textController;
    bool m_hasValue = false;
    bool m_sideLabel = false;
};
