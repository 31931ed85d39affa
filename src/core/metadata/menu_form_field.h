#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/config_record_fields.h"
#include "core/metadata/control_field.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// Stored and JSON texts of the input kinds. searchField and text are written as "textField" and
// read back as textField; any text no kind claims reads as textField.
namespace MenuFormFieldIntegrator {
[[nodiscard]] InputType getInputTypeFromString(const QString &text);
[[nodiscard]] QString getInputTypeAsString(std::optional<InputType> type);
} // namespace MenuFormFieldIntegrator

// The metadata of one field of an entity form. Three forms: a menu_form_field row (snake_case,
// flags 1/0), a camelCase JSON object inside an entity definition's formFields (no id, no menu
// path id), and this object with its run-time members.
//
// The text a field shows in an open form is the form's (FormFieldTexts), not the field's: the
// same field record may stand in several forms and caches.
//
// Ownership: selectList, originalSelectList,
// selectOtherFieldMappings and controlField may be shared with copies (withCopy). Right after a
// text select list is read, selectList and originalSelectList are the same map; narrowing puts
// a new map in selectList and never changes originalSelectList.
class MenuFormField : public GenericEntity {
public:
    static constexpr const char *kClassName = "MenuFormField";

    using ButtonFunction = std::function<void(QObject *context)>;

    // A field built in code: every member absent (flags included) unless set afterwards.
    MenuFormField() = default;
    explicit MenuFormField(QString name) : name(std::move(name)) {}
    MenuFormField(MenuFormField &&) = default;
    MenuFormField &operator=(MenuFormField &&) = default;

    // From a menu_form_field row or an entity definition's JSON object, under either key form.
    // Throws RecordTypeError when a text member gets another kind of value.
    [[nodiscard]] static MenuFormField fromMap(const Value &map);
    // A copy for a new record: no id, no button function name; maps and control field shared
    // with the source.
    [[nodiscard]] static MenuFormField withCopy(const MenuFormField &source);

    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QStringLiteral("menu_form_field"); }
    [[nodiscard]] Value toMapFromEntity() const override;
    [[nodiscard]] Value toMapForDb() const;
    [[nodiscard]] Value toMapForJs() const;
    [[nodiscard]] QString toStringForDbInArray() const;
    [[nodiscard]] QString toStringForJsInArray() const;

    // The columns as the metadata generators list them; "control_field" stands twice on purpose
    // (their INSERT column lists are built from this list unchanged).
    [[nodiscard]] static const QStringList &entityColumnNames();
    // The plain columns (ids, texts, flags) as one field table, read by config_record::readFields.
    static const std::vector<config_record::ConfigField<MenuFormField>> &fields();
    // The yes/no columns of field and menu records (isReadonly ... allow_get ...): a record
    // shown as a form gets a check box for each.
    [[nodiscard]] static const QStringList &flagColumnNames();
    [[nodiscard]] static QStringList requiredColumnNames() { return {QStringLiteral("id"), QStringLiteral("menu_path_id")}; }

    std::optional<qint64> id;
    std::optional<qint64> menuPathId;
    std::optional<QString> name;
    std::optional<QString> dbColumnName;
    std::optional<QString> parentFieldName;
    std::optional<QString> label;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> fieldGroup;
    std::optional<InputType> inputType;
    std::optional<QString> defaultValue;
    std::optional<int> maxLength;
    std::optional<bool> isReadonly;
    std::optional<bool> isDisabled;
    std::optional<bool> isPrintable;
    std::optional<bool> isHidden;
    std::optional<bool> isRequired;
    std::optional<bool> isNotPosted;
    std::optional<bool> isPostedOnPatch;
    std::optional<bool> isPrimaryKey;
    std::optional<bool> isForeignKey;
    std::optional<QString> fieldFormula;
    std::optional<bool> isIntransient;
    std::optional<bool> isNotSelectable;
    std::optional<bool> isUniqueKey;
    std::optional<bool> isReadonlyAfterInsert;
    std::optional<QString> validationFormula;
    std::optional<QString> javaScriptFunction;
    std::optional<bool> isNotCopied;
    std::optional<bool> isConfirmationRequired;
    std::optional<bool> isRequiredInSearch;
    std::optional<QString> buttonPath;
    ButtonFunction buttonFunction; // set only on fields built in code, never read from a map
    std::optional<QString> buttonFunctionName;
    std::optional<QString> sourceFieldName;
    std::optional<QString> lovHrefPath;
    std::optional<QString> selectPathCode;
    std::optional<QString> selectPathCodeFieldName;
    std::optional<QString> selectPathCodeFieldLabel;
    std::shared_ptr<Value> selectOtherFieldMappings; // JSON object
    std::optional<QString> applicationCode;
    std::optional<EntityType> entityType; // run-time only
    std::optional<int> sequence;
    std::shared_ptr<Value> selectList;         // JSON object: value -> caption
    std::shared_ptr<Value> originalSelectList; // the complete list as loaded
    std::shared_ptr<ControlField> controlField;
    std::optional<QString> controlFieldStr; // run-time: the stored control-field text
    // Whether a field's text is an edit, or came from a look-up, is the form's to say, not the
    // field's (FormFieldTexts::isChanged, isFromLookup): one field object stands in every line of a
    // tab.
};
