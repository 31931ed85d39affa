#include "core/metadata/menu_form_field.h"

#include "core/foundation/string_extension.h"
#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/record_reads.h"

#include <array>
#include <string_view>
#include <unordered_map>

using namespace record_reads;
using namespace config_record;
using StringExtension::isNotNull;

namespace MenuFormFieldIntegrator {

InputType getInputTypeFromString(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("text") || trimmed == QLatin1String("InputType.text"))
        return InputType::textField;
    const auto parsed = parseEnum<InputType>(trimmed);
    if (!parsed)
        return InputType::textField;
    switch (*parsed) {
    case InputType::checkBox:
    case InputType::textWoScan:
    case InputType::switchField:
    case InputType::json:
    case InputType::select:
    case InputType::number:
    case InputType::date:
    case InputType::dateTime:
    case InputType::time:
    case InputType::searchField:
    case InputType::button:
    case InputType::defferedSelect:
        return *parsed;
    case InputType::textField:
    case InputType::text:
        return InputType::textField;
    }
    return InputType::textField;
}

QString getInputTypeAsString(std::optional<InputType> type)
{
    if (!type)
        return QStringLiteral("textField");
    switch (*type) {
    case InputType::textField:
        return QStringLiteral("text");
    case InputType::searchField:
    case InputType::text:
        return QStringLiteral("textField");
    case InputType::checkBox:
    case InputType::select:
    case InputType::button:
    case InputType::textWoScan:
    case InputType::json:
    case InputType::date:
    case InputType::dateTime:
    case InputType::time:
    case InputType::number:
    case InputType::switchField:
    case InputType::defferedSelect:
        return toValue(*type);
    }
    return QStringLiteral("textField");
}

} // namespace MenuFormFieldIntegrator

namespace {

// A select list stored as text: a JSON object, or else "k:v, k2:v2" pairs (older rows).
Value readPairs(const QString &text)
{
    Value map = Value::object();
    QString stripped = text;
    stripped.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    for (const QString &piece : stripped.trimmed().split(QLatin1Char(','))) {
        if (!piece.contains(QLatin1Char(':')))
            continue;
        const QStringList parts = piece.split(QLatin1Char(':'));
        map[parts.at(0).toStdString()] = parts.at(1).toStdString();
    }
    return map;
}

// Reads v into member; answers true when v was text (the case in which the loaded list is also
// the original list).
bool readSelectList(const Value &v, std::shared_ptr<Value> &member)
{
    if (v.is_object()) {
        member = std::make_shared<Value>(v);
        return false;
    }
    if (!v.is_string())
        return false;
    const QString text = value::toQString(v);
    if (!isNotNull(text))
        return false;
    const auto decoded = value::parse(text);
    member = std::make_shared<Value>(decoded && decoded->is_object() ? *decoded : readPairs(text));
    return true;
}

// The control field as toMapForDb writes it: {"independentField": .., "dependentFields": "<json>"}.
std::shared_ptr<ControlField> readEmbeddedControlField(const Value &v)
{
    if (!v.is_object())
        return nullptr;
    const Value *deps = at(v, "dependentFields");
    const Value *independent = at(v, "independentField");
    ControlField parsed = ControlField::fromString(deps ? *deps : Value());
    return std::make_shared<ControlField>(
        parsed.dependentFields(),
        independent && independent->is_string() ? std::optional(value::toQString(*independent)) : std::nullopt);
}

std::optional<int> optionalIntFromText(const Value &v)
{
    if (v.is_number_integer()) // stored numbers: their text is never empty nor "null"
        return static_cast<int>(v.get<qint64>());
    if (!isNotNull(textForm(v)))
        return std::nullopt;
    const auto n = CommonUtils::getInt(v);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

} // namespace

// The plain columns; input type, lengths, sequence, select lists and the control field have
// readings of their own in fromMap. Flags are read as booleans.
const std::vector<ConfigField<MenuFormField>> &MenuFormField::fields()
{
    static const std::vector<ConfigField<MenuFormField>> list{
        intField("id", "id", &MenuFormField::id),
        intField("menu_path_id", "menuPathId", &MenuFormField::menuPathId),
        textField("name", "name", &MenuFormField::name),
        textField("parent_field_name", "parentFieldName", &MenuFormField::parentFieldName),
        textField("application_code", "applicationCode", &MenuFormField::applicationCode),
        textField("label", "label", &MenuFormField::label),
        textField("title", "title", &MenuFormField::title),
        textField("field_group", "fieldGroup", &MenuFormField::fieldGroup),
        textField("description", "description", &MenuFormField::description),
        textField("default_value", "defaultValue", &MenuFormField::defaultValue),
        textField("field_formula", "fieldFormula", &MenuFormField::fieldFormula),
        textField("validation_formula", "validationFormula", &MenuFormField::validationFormula),
        textField("java_script_function", "javaScriptFunction", &MenuFormField::javaScriptFunction),
        textField("button_path", "buttonPath", &MenuFormField::buttonPath),
        textField("button_function_name", "buttonFunctionName", &MenuFormField::buttonFunctionName),
        textField("source_field_name", "sourceFieldName", &MenuFormField::sourceFieldName),
        textField("select_path_code", "selectPathCode", &MenuFormField::selectPathCode),
        textField("select_path_code_field_name", "selectPathCodeFieldName", &MenuFormField::selectPathCodeFieldName),
        textField("lov_href_path", "lovHrefPath", &MenuFormField::lovHrefPath),
        textField("select_path_code_field_label", "selectPathCodeFieldLabel", &MenuFormField::selectPathCodeFieldLabel),
        textField("db_column_name", "dbColumnName", &MenuFormField::dbColumnName),
        flagField("is_readonly", "isReadonly", &MenuFormField::isReadonly),
        flagField("is_hidden", "isHidden", &MenuFormField::isHidden),
        flagField("is_primary_key", "isPrimaryKey", &MenuFormField::isPrimaryKey),
        flagField("is_intransient", "isIntransient", &MenuFormField::isIntransient),
        flagField("is_foreign_key", "isForeignKey", &MenuFormField::isForeignKey),
        flagField("is_readonly_after_insert", "isReadonlyAfterInsert", &MenuFormField::isReadonlyAfterInsert),
        flagField("is_printable", "isPrintable", &MenuFormField::isPrintable),
        flagField("is_disabled", "isDisabled", &MenuFormField::isDisabled),
        flagField("is_not_selectable", "isNotSelectable", &MenuFormField::isNotSelectable),
        flagField("is_unique_key", "isUniqueKey", &MenuFormField::isUniqueKey),
        flagField("is_required", "isRequired", &MenuFormField::isRequired),
        flagField("is_not_posted", "isNotPosted", &MenuFormField::isNotPosted),
        flagField("is_posted_on_patch", "isPostedOnPatch", &MenuFormField::isPostedOnPatch),
        flagField("is_not_copied", "isNotCopied", &MenuFormField::isNotCopied),
        flagField("is_confirmation_required", "isConfirmationRequired", &MenuFormField::isConfirmationRequired),
        flagField("is_required_in_search", "isRequiredInSearch", &MenuFormField::isRequiredInSearch),
    };
    return list;
}

const QStringList &MenuFormField::entityColumnNames()
{
    static const QStringList names{
        "id", "menu_path_id", "name", "parent_field_name", "application_code", "label", "title", "field_group",
        "description", "input_type", "default_value", "max_length", "is_readonly", "is_hidden", "is_primary_key",
        "is_intransient", "is_foreign_key", "field_formula", "is_readonly_after_insert", "is_printable",
        "is_disabled", "validation_formula", "java_script_function", "is_not_selectable", "is_unique_key",
        "is_required", "is_not_posted", "is_posted_on_patch", "is_not_copied", "is_confirmation_required",
        "is_required_in_search", "button_path", "button_function", "button_function_name", "source_field_name",
        "select_path_code", "select_path_code_field_name", "lov_href_path", "select_path_code_field_label",
        "sequence", "select_list", "select_other_field_mappings", "control_field", "control_field",
        "db_column_name"};
    return names;
}

MenuFormField MenuFormField::fromMap(const Value &map)
{
    MenuFormField field;
    for (const ConfigField<MenuFormField> &column : fields()) {
        if (column.flag)
            field.*column.flag = false;
    }
    field.isPrintable = true;
    readFields(field, map);

    std::shared_ptr<ControlField> controlField;
    if (const Value *v = at(map, "control_field"); v && isNotNull(textForm(*v)))
        controlField = std::make_shared<ControlField>(ControlField::fromString(*v));

    if (!map.is_object())
        return field;
    // The columns read by rules of their own, found by one look-up per key of the row.
    enum class Own { inputType, maxLength, sequence, selectList, otherMappings, controlField, embeddedControlField };
    static const std::unordered_map<std::string_view, Own> ownColumns{
        {"input_type", Own::inputType},
        {"inputType", Own::inputType},
        {"max_length", Own::maxLength},
        {"maxLength", Own::maxLength},
        {"sequence", Own::sequence},
        {"select_list", Own::selectList},
        {"selectList", Own::selectList},
        {"select_other_field_mappings", Own::otherMappings},
        {"selectOtherFieldMappings", Own::otherMappings},
        {"control_field", Own::controlField},
        {"controlField", Own::embeddedControlField},
    };
    for (const auto &[key, v] : map.items()) {
        const auto own = ownColumns.find(std::string_view(key));
        if (own == ownColumns.end())
            continue;
        switch (own->second) {
        case Own::inputType:
            if (const auto text = textOrNull(v, key))
                field.inputType = MenuFormFieldIntegrator::getInputTypeFromString(*text);
            break;
        case Own::maxLength:
            if (!v.is_null() && (v.is_number_integer() || isNotNull(textForm(v))))
                field.maxLength = optionalIntFromText(v);
            break;
        case Own::sequence:
            field.sequence = v.is_number_integer() || isNotNull(textForm(v)) ? optionalIntFromText(v) : std::optional<int>(1000);
            break;
        case Own::selectList:
            if (readSelectList(v, field.selectList))
                field.originalSelectList = field.selectList;
            break;
        case Own::otherMappings:
            readSelectList(v, field.selectOtherFieldMappings);
            break;
        case Own::controlField:
            field.controlField = controlField;
            break;
        case Own::embeddedControlField:
            field.controlField = readEmbeddedControlField(v);
            break;
        }
    }
    return field;
}

MenuFormField MenuFormField::withCopy(const MenuFormField &source)
{
    MenuFormField copy;
    copy.name = source.name;
    copy.menuPathId = source.menuPathId;
    copy.parentFieldName = source.parentFieldName;
    copy.applicationCode = source.applicationCode;
    copy.label = source.label;
    copy.fieldGroup = source.fieldGroup;
    copy.description = source.description;
    copy.inputType = source.inputType;
    copy.defaultValue = source.defaultValue;
    copy.maxLength = source.maxLength;
    for (const ConfigField<MenuFormField> &column : fields()) {
        if (column.flag)
            copy.*column.flag = source.*column.flag;
    }
    copy.fieldFormula = source.fieldFormula;
    copy.validationFormula = source.validationFormula;
    copy.javaScriptFunction = source.javaScriptFunction;
    copy.buttonPath = source.buttonPath;
    copy.buttonFunction = source.buttonFunction;
    copy.title = source.title;
    copy.sequence = source.sequence;
    copy.selectList = source.selectList;
    copy.originalSelectList = source.originalSelectList;
    copy.selectOtherFieldMappings = source.selectOtherFieldMappings;
    copy.controlField = source.controlField;
    copy.controlFieldStr = source.controlFieldStr;
    copy.sourceFieldName = source.sourceFieldName;
    copy.selectPathCode = source.selectPathCode;
    copy.selectPathCodeFieldName = source.selectPathCodeFieldName;
    copy.lovHrefPath = source.lovHrefPath;
    copy.selectPathCodeFieldLabel = source.selectPathCodeFieldLabel;
    copy.dbColumnName = source.dbColumnName;
    copy.entityType = source.entityType;
    return copy;
}

namespace {

bool hasEntries(const std::shared_ptr<Value> &map) { return map && map->is_object() && !map->empty(); }

} // namespace

Value MenuFormField::toMapFromEntity() const
{
    Value row = Value::object();
    // Every key is written once: members are appended in order, with no search of the row per
    // key nor a copy of every member as the list grows.
    auto &members = row.get_ref<Value::object_t &>();
    members.reserve(47);
    const auto put = [&members](const char *key, Value value) { members.emplace_back(key, std::move(value)); };
    put("id", id ? Value(*id) : Value(-1));
    put("input_type", MenuFormFieldIntegrator::getInputTypeAsString(inputType).toStdString());
    if (hasEntries(selectList))
        put("select_list", value::dump(*selectList).toStdString());
    if (hasEntries(selectOtherFieldMappings))
        put("select_other_field_mappings", value::dump(*selectOtherFieldMappings).toStdString());
    put("menu_path_id", optionalNumber(menuPathId));
    put("name", optionalText(name));
    put("parent_field_name", optionalText(parentFieldName));
    put("application_code", optionalText(applicationCode));
    put("label", optionalText(label));
    put("title", optionalText(title));
    put("field_group", optionalText(fieldGroup));
    put("description", optionalText(description));
    put("default_value", optionalText(defaultValue));
    put("max_length", optionalNumber(maxLength));
    put("is_readonly", optionalBool(isReadonly));
    put("is_hidden", optionalBool(isHidden));
    put("is_primary_key", optionalBool(isPrimaryKey));
    put("is_intransient", optionalBool(isIntransient));
    put("is_foreign_key", optionalBool(isForeignKey));
    put("field_formula", optionalText(fieldFormula));
    put("is_readonly_after_insert", optionalBool(isReadonlyAfterInsert));
    put("is_printable", optionalBool(isPrintable));
    put("is_disabled", optionalBool(isDisabled));
    put("validation_formula", optionalText(validationFormula));
    put("java_script_function", optionalText(javaScriptFunction));
    put("is_not_selectable", optionalBool(isNotSelectable));
    put("is_unique_key", optionalBool(isUniqueKey));
    put("is_required", optionalBool(isRequired));
    put("is_not_posted", optionalBool(isNotPosted));
    put("is_posted_on_patch", optionalBool(isPostedOnPatch));
    put("is_not_copied", optionalBool(isNotCopied));
    put("is_confirmation_required", optionalBool(isConfirmationRequired));
    put("is_required_in_search", optionalBool(isRequiredInSearch));
    put("button_path", optionalText(buttonPath));
    put("button_function", nullptr); // code, not data: never stored
    put("button_function_name", optionalText(buttonFunctionName));
    put("db_column_name", optionalText(dbColumnName));
    put("source_field_name", optionalText(sourceFieldName));
    put("select_path_code", optionalText(selectPathCode));
    put("select_path_code_field_name", optionalText(selectPathCodeFieldName));
    put("lov_href_path", optionalText(lovHrefPath));
    put("select_path_code_field_label", optionalText(selectPathCodeFieldLabel));
    put("sequence", optionalNumber(sequence));
    // Written only when the field has one, so an update never wipes a stored control field; the
    // text is the dependent-field object that ControlField::fromString reads back.
    if (controlField)
        put("control_field", controlField->dependentFieldsText().toStdString());
    return row;
}

Value MenuFormField::toMapForDb() const
{
    Value map = Value::object();
    map["name"] = optionalText(name);
    map["parentFieldName"] = optionalText(parentFieldName);
    map["applicationCode"] = optionalText(applicationCode);
    map["label"] = optionalText(label);
    map["title"] = optionalText(title);
    map["fieldGroup"] = optionalText(fieldGroup);
    map["description"] = optionalText(description);
    map["inputType"] = MenuFormFieldIntegrator::getInputTypeAsString(inputType).toStdString();
    map["defaultValue"] = optionalText(defaultValue);
    if (hasEntries(selectList))
        map["selectList"] = value::dump(*selectList).toStdString();
    if (hasEntries(selectOtherFieldMappings))
        map["selectOtherFieldMappings"] = value::dump(*selectOtherFieldMappings).toStdString();
    if (controlField)
        map["controlField"] = controlField->toMapForDb();
    map["isReadonly"] = optionalBool(isReadonly);
    map["isHidden"] = optionalBool(isHidden);
    map["isPrimaryKey"] = optionalBool(isPrimaryKey);
    map["isIntransient"] = optionalBool(isIntransient);
    map["isNotSelectable"] = optionalBool(isNotSelectable);
    map["isForeignKey"] = optionalBool(isForeignKey);
    map["fieldFormula"] = optionalText(fieldFormula);
    map["isReadonlyAfterInsert"] = optionalBool(isReadonlyAfterInsert);
    map["isDisabled"] = optionalBool(isDisabled);
    map["isPrintable"] = optionalBool(isPrintable);
    map["validationFormula"] = optionalText(validationFormula);
    map["javaScriptFunction"] = optionalText(javaScriptFunction);
    map["isUniqueKey"] = optionalBool(isUniqueKey);
    map["isRequired"] = optionalBool(isRequired);
    map["isNotPosted"] = optionalBool(isNotPosted);
    map["isPostedOnPatch"] = optionalBool(isPostedOnPatch);
    map["isNotCopied"] = optionalBool(isNotCopied);
    map["isConfirmationRequired"] = optionalBool(isConfirmationRequired);
    map["isRequiredInSearch"] = optionalBool(isRequiredInSearch);
    map["sourceFieldName"] = optionalText(sourceFieldName);
    map["selectPathCode"] = optionalText(selectPathCode);
    map["selectPathCodeFieldName"] = optionalText(selectPathCodeFieldName);
    map["lovHrefPath"] = optionalText(lovHrefPath);
    map["selectPathCodeFieldLabel"] = optionalText(selectPathCodeFieldLabel);
    map["buttonPath"] = optionalText(buttonPath);
    map["maxLength"] = optionalNumber(maxLength);
    map["sequence"] = optionalNumber(sequence);
    map["buttonFunction"] = buttonFunction ? "Closure" : "null";
    return map;
}

Value MenuFormField::toMapForJs() const
{
    Value map = toMapForDb();
    map.erase("selectList");
    map.erase("selectOtherFieldMappings");
    return map;
}

QString MenuFormField::toStringForDbInArray() const { return value::dump(toMapForDb()); }

QString MenuFormField::toStringForJsInArray() const { return value::dump(toMapForJs()); }

PONTUM_REGISTER_RECORD(MenuFormField)

const QStringList &MenuFormField::flagColumnNames()
{
    static const QStringList names{
        QStringLiteral("isReadonly"),       QStringLiteral("isHidden"),          QStringLiteral("isRequired"),
        QStringLiteral("allow_get"),        QStringLiteral("allow_post"),        QStringLiteral("allow_delete"),
        QStringLiteral("allow_patch"),      QStringLiteral("isConfirmationRequired"), QStringLiteral("isNotPosted"),
        QStringLiteral("isNotCopied"),      QStringLiteral("isPostedOnPatch"),   QStringLiteral("isRequiredInSearch"),
        QStringLiteral("isPrimaryKey"),     QStringLiteral("isIntransient"),     QStringLiteral("isNotSelectable"),
        QStringLiteral("isUniqueKey"),      QStringLiteral("isForeignKey"),      QStringLiteral("isReadonlyAfterInsert"),
        QStringLiteral("isDisabled"),       QStringLiteral("isPrintable")};
    return names;
}
