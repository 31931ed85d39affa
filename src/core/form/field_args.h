#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class FormFieldTexts;
class FormHeader;
class MenuFormField;
class QObject;
class TextController;

// The action of a button field: called with the widget the press came from and, when the
// button has one, its argument (the button path as a QString, else the caller's application
// value); an empty std::any means the context alone.
using FieldButtonAction = std::function<QCoro::Task<void>(QObject *context, std::any argument)>;

// Where a field of a record stands on its screen: what the caller knows beyond the field and the
// record. Everything is optional.
struct FieldPlace {
    // The first key of the field's entry in the changed values of `formHeader`; the record's own
    // entity path when empty.
    QString entityPath;
    // The record's row: 0 for a header, the line's number for a line.
    int index = 0;
    // The open (top-level) document; the record itself when absent.
    std::shared_ptr<FormHeader> formHeader;
    std::optional<ResultDisplayType> resultDisplayType;
    std::shared_ptr<AppInstance> appInstance;
    // The back end of look-ups; the record's entity kind when absent.
    std::optional<EntityType> entityType;
    // A controller the caller keeps for the field (used when no form holds the field's text).
    std::shared_ptr<TextController> textEditingController;
    std::optional<ElementPosition> labelPosition;
};

// Everything a field control is given. Every screen that shows a value of a field fills one (most
// through forField) and hands it to GenericFormField; no member is changed by the controls.
struct FieldArgs {
    // The field's metadata; its flags steer the controls. Its edited text is held by the form
    // (fieldTexts()).
    std::shared_ptr<MenuFormField> entityFormField;
    QString eName;
    std::optional<QString> eLabel;
    // The value when the control is made, as text.
    std::optional<QString> eValue;
    std::optional<bool> isReadonly;
    std::optional<bool> isRequired;
    std::optional<bool> isHidden;
    // First key of the field's per-row entry in the changed values of formHeader.
    QString entityPath;
    std::shared_ptr<TextController> textEditingController;
    // Row of the record; its decimal text is the second key in the changed values of formHeader.
    int index = 0;
    // The document (or the search form's values) collecting changes per entity path and row.
    std::shared_ptr<FormHeader> formHeader;
    // Absent means a text field.
    std::optional<InputType> inputType;
    FieldButtonAction buttonFunction;
    std::optional<QString> buttonPath;
    std::optional<int> maxLength;
    // Choices of a select field when the MenuFormField has none: code -> display value.
    std::shared_ptr<Value> selectList;
    std::optional<QString> defferedSelectListPath;
    std::optional<double> labelWidth;
    // The document of the search conditions (entity path "search_criteria").
    std::shared_ptr<FormHeader> searchCriteriaHeader;
    std::optional<bool> isConfirmationRequired;
    std::optional<EntityType> entityType;
    std::shared_ptr<AppInstance> appInstance;
    // Handed to the button action when there is no button path.
    std::any application;
    std::optional<ResultDisplayType> resultDisplayType;
    std::optional<bool> hideScanner;
    std::optional<ButtonType> buttonType;
    // The record (header or line) whose values, changed values, fields and view mode the field
    // reads and writes.
    std::shared_ptr<FormHeader> recordFormHeader;
    std::optional<ElementPosition> labelPosition;

    // The arguments of a field of a record as the form cards give them: name, label, flags,
    // kind, length, choices, look-up path and button of the field; the value the record holds
    // under the field's name (in its first line when its values are a list under "items"); the
    // place's path, row, documents, instance and display type.
    // The texts of the form the field stands in: the record's, else the document's; null without
    // either.
    [[nodiscard]] FormFieldTexts *fieldTexts() const;

    [[nodiscard]] static FieldArgs forField(std::shared_ptr<MenuFormField> field, std::shared_ptr<FormHeader> record,
                                            const FieldPlace &place = {});
};
