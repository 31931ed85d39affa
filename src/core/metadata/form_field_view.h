#pragma once

#include "core/db/db_repository.h"
#include "core/foundation/value.h"
#include "core/metadata/config_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

// One row of menu_form_field_v: a form field flattened together with its menu path's code,
// address, kind and instance, for listing. Read-only: flags stay integers and lengths,
// sequence, select lists and control field stay the stored texts.
class MenuFormFieldV : public GenericEntity {
public:
    static constexpr const char *kClassName = "MenuFormFieldV";

    // Throws RecordTypeError when a text member's key holds a number, a map or a list.
    [[nodiscard]] static MenuFormFieldV fromMap(const Value &map);
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] static const QStringList &entityColumnNames();
    [[nodiscard]] static QStringList requiredColumnNames() { return {QStringLiteral("id"), QStringLiteral("menu_path_id")}; }
    static const std::vector<config_record::ConfigField<MenuFormFieldV>> &fields();

    std::optional<qint64> id;
    std::optional<qint64> menuPathId;
    std::optional<QString> name, parentFieldName, label, title, fieldGroup, description, inputType, defaultValue,
        maxLength;
    std::optional<qint64> isReadonly, isHidden, isPrimaryKey, isIntransient, isForeignKey;
    std::optional<QString> fieldFormula;
    std::optional<qint64> isReadonlyAfterInsert, isPrintable, isDisabled;
    std::optional<QString> validationFormula, javaScriptFunction;
    std::optional<qint64> isNotSelectable, isUniqueKey, isRequired, isNotPosted, isPostedOnPatch, isNotCopied,
        isConfirmationRequired, isRequiredInSearch;
    std::optional<QString> buttonPath, buttonFunction, buttonFunctionName, sourceFieldName, selectPathCode,
        selectPathCodeFieldName, lovHrefPath, selectPathCodeFieldLabel, sequence, selectList,
        selectOtherFieldMappings, controlField, pathCode, pathUrl, type, instanceName;
};

// The table repository of menu_form_field_v; the configuration loader makes one so the table
// exists.
class MenuFormFieldVRepository : public DbRepository {
public:
    MenuFormFieldVRepository();
};
