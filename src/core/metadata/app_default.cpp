#include "core/metadata/app_default.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(AppDefault)

AppDefault AppDefault::fromMap(const Value &map) { return build<AppDefault>(map); }

Value AppDefault::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<AppDefault>> &AppDefault::fields()
{
    using R = AppDefault;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("application_code", "applicationCode", &R::applicationCode),
        textField("field_name", "fieldName", &R::fieldName),
        textField("field_value", "fieldValue", &R::fieldValue),
        intField("is_required", "isRequired", &R::isRequired),
        intField("show_after_login", "showAfterLogin", &R::showAfterLogin),
        textField("menu_path_code", "menuPathCode", &R::menuPathCode),
        textField("form_field_name", "formFieldName", &R::formFieldName),
        textField("description", "description", &R::description),
        textField("rest_field_name", "restFieldName", &R::restFieldName),
        textField("rest_field_label", "restFieldLabel", &R::restFieldLabel),
    };
    return list;
}

const RecordMetadata &AppDefault::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .checkBoxColumnNames = QStringList{"is_required", "show_after_login"},
        .requiredColumnNames = QStringList{"id", "application_code", "field_name"},
    };
    return meta;
}
