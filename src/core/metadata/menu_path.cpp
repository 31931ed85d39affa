#include "core/metadata/menu_path.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/str_to_enum.h"
#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/record_reads.h"

#include <array>

using namespace record_reads;

namespace {

struct TextColumn {
    const char *column;
    std::optional<QString> MenuPath::*member;
};

// Text columns in table order.
const std::array<TextColumn, 34> kTextColumns{{
    {"path_url", &MenuPath::pathUrl},
    {"application_code", &MenuPath::applicationCode},
    {"path_code", &MenuPath::pathCode},
    {"module_name", &MenuPath::moduleName},
    {"module_api", &MenuPath::moduleApi},
    {"parent_path_url", &MenuPath::parentPathUrl},
    {"parent_path_code", &MenuPath::parentPathCode},
    {"post_path_code", &MenuPath::postPathCode},
    {"label", &MenuPath::label},
    {"icon", &MenuPath::icon},
    {"description", &MenuPath::description},
    {"instance_name", &MenuPath::instanceName},
    {"post_url", &MenuPath::postUrl},
    {"default_trnx", &MenuPath::defaultTrnx},
    {"result_display", &MenuPath::resultDisplay},
    {"path_type", &MenuPath::pathType},
    {"navigation_group", &MenuPath::navigationGroup},
    {"path_url_as_child", &MenuPath::pathUrlAsChild},
    {"alternate_host", &MenuPath::alternateHost},
    {"path_pre_fix", &MenuPath::pathPreFix},
    {"before_get", &MenuPath::beforeGet},
    {"after_get", &MenuPath::afterGet},
    {"before_patch", &MenuPath::beforePatch},
    {"after_patch", &MenuPath::afterPatch},
    {"before_post", &MenuPath::beforePost},
    {"after_post", &MenuPath::afterPost},
    {"before_delete", &MenuPath::beforeDelete},
    {"after_delete", &MenuPath::afterDelete},
    {"rest_table_name", &MenuPath::restTableName},
    {"print_template_code", &MenuPath::printTemplateCode},
    {"base_table_name", &MenuPath::baseTableName},
    {"data_source_path_code", &MenuPath::dataSourcePathCode},
    {"data_source_instance_code", &MenuPath::dataSourceInstanceCode},
    {"data_source_path_url", &MenuPath::dataSourcePathUrl},
}};

struct FlagColumn {
    const char *column;
    const char *key;
    std::optional<int> MenuPath::*member;
};

const std::array<FlagColumn, 8> kFlagColumns{{
    {"allow_get", "allowGet", &MenuPath::allowGet},
    {"allow_post", "allowPost", &MenuPath::allowPost},
    {"allow_patch", "allowPatch", &MenuPath::allowPatch},
    {"allow_delete", "allowDelete", &MenuPath::allowDelete},
    {"use_path_from_data_to_post", "usePathFromDataToPost", &MenuPath::usePathFromDataToPost},
    {"enable_single_form_submission", "enableSingleFormSubmission", &MenuPath::enableSingleFormSubmission},
    {"single_entity_for_post", "singleEntityForPost", &MenuPath::singleEntityForPost},
    {"as_child_show_in_main", "asChildShowInMain", &MenuPath::asChildShowInMain},
}};

std::optional<int> intOf(const Value &v)
{
    const auto n = numericInt(&v);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

std::optional<int> intOf(const Value *v) { return v ? intOf(*v) : std::nullopt; }

// The value of the first spelling of column the map holds; null when none.
Value lookUp(const Value &map, const char *column)
{
    return CommonUtils::getCaseInsensitiveKeyValue(map, QString::fromLatin1(column));
}

bool isMenuEntryKind(const QString &text)
{
    const auto kind = parseEnum<EntityType>(text.trimmed());
    return kind && backend::profile(*kind).menuEntryOnly;
}

} // namespace

const QStringList &MenuPath::entityColumnNames()
{
    static const QStringList names{
        "id", "path_url", "type", "application_code", "path_code", "module_name", "module_api", "parent_path_url",
        "parent_path_code", "post_path_code", "label", "icon", "description", "instance_name", "post_url",
        "default_trnx", "result_display", "path_type", "entity_definition", "navigation_group", "allow_get",
        "allow_post", "allow_patch", "allow_delete", "use_path_from_data_to_post", "enable_single_form_submission",
        "sequence", "path_url_as_child", "alternate_host", "path_pre_fix", "before_get", "after_get",
        "before_patch", "after_patch", "before_post", "after_post", "before_delete", "after_delete",
        "rest_table_name", "post_path_codes", "single_entity_for_post", "as_child_show_in_main",
        "print_template_code", "cascade_patch", "cascade_post", "cascade_delete", "base_table_name",
        "default_display", "data_source_path_code", "data_source_instance_code", "data_source_path_url"};
    return names;
}

MenuPath MenuPath::fromMap(const Value &map)
{
    MenuPath path;
    path.id = intAt(map, "id");
    for (const FlagColumn &flag : kFlagColumns) {
        std::optional<int> v = intOf(at(map, flag.key));
        path.*flag.member = v ? v : intOf(at(map, flag.column));
    }

    for (const TextColumn &text : kTextColumns) {
        path.*text.member = textOrNull(lookUp(map, text.column), text.column);
    }
    path.sequence = intOf(lookUp(map, "sequence")).value_or(9999);

    {
        const auto text = textOrNull(lookUp(map, "type"), "type");
        path.type = EntityDefinition::getEntityTypeFromString(text);
        if (!path.type && text && isMenuEntryKind(*text))
            path.storedMenuKind = text;
    }
    if (const Value codes = lookUp(map, "post_path_codes"); !codes.is_null()) {
        if (codes.is_object())
            path.postPathCodes = codes;
        else if (codes.is_string()) {
            const auto decoded = value::parse(value::toQString(codes));
            if (decoded && decoded->is_object())
                path.postPathCodes = *decoded;
        }
    }
    const Value display = lookUp(map, "default_display");
    path.defaultDisplay =
        StrToEnum::getFormDisplayType(display.is_string() ? std::optional(value::toQString(display)) : std::nullopt);

    EntityDefinition::Params params;
    params.entityPath = path.pathUrl;
    params.entityPathCode = path.pathCode;
    params.parentEntityPath = path.parentPathUrl;
    params.entityParentPathCode = path.parentPathCode;
    params.pathPreFix = path.pathPreFix;
    params.entityInstanceCode = path.instanceName;
    params.pathUrlAsChild = path.pathUrlAsChild;
    params.alternateHost = path.alternateHost;
    params.postUrl = path.postUrl;
    params.postPathCodeInDb = path.postPathCode;
    params.usePathFromDataToPost = path.usePathFromDataToPost;
    params.enableSingleFormSubmission = path.enableSingleFormSubmission;
    params.resultDisplay = path.resultDisplay;
    params.pathType = path.pathType;
    params.entityName = path.pathCode;
    params.entityModule = path.moduleApi;
    params.entityType = path.type;
    params.entityHierarchyType = EntityHierarchyType::parent;
    params.restTableName = path.restTableName;
    params.defaultDisplay = path.defaultDisplay;
    params.baseTableName = path.baseTableName;
    params.menuPathCode = path.pathCode;
    params.elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    auto definition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
    definition->allowGet = intOf(lookUp(map, "allow_get"));
    definition->allowPost = intOf(lookUp(map, "allow_post"));
    definition->allowPatch = intOf(lookUp(map, "allow_patch"));
    definition->allowDelete = intOf(lookUp(map, "allow_delete"));
    path.entityDefinition = std::move(definition);

    if (!path.label || *path.label == QLatin1String("null"))
        path.label = GlobalStates::getCapitalWords(path.pathUrl);
    if (!path.description || *path.description == QLatin1String("null"))
        path.description = GlobalStates::getCapitalWords(path.pathUrl);
    return path;
}

MenuPath MenuPath::withCopy(const MenuPath &other)
{
    MenuPath copy = other;
    copy.id.reset();
    copy.formFields.clear();
    copy.allMenus.reset();
    return copy;
}

QString MenuPath::typeText() const
{
    if (const auto text = EntityDefinition::getEntityTypeAsString(type))
        return *text;
    return storedMenuKind.value_or(QStringLiteral("null"));
}

Value MenuPath::toMapFromEntity() const
{
    Value row = Value::object();
    for (const QString &column : entityColumnNames()) {
        const std::string key = column.toStdString();
        if (key == "id") {
            row[key] = id ? Value(*id) : Value(-1);
        } else if (key == "type") {
            row[key] = typeText().toStdString();
        } else if (key == "entity_definition" || key.rfind("cascade_", 0) == 0) {
            continue;
        } else if (key == "post_path_codes") {
            row[key] = postPathCodes ? Value(value::dump(*postPathCodes).toStdString()) : Value();
        } else if (key == "default_display") {
            row[key] = defaultDisplay ? toFullText(*defaultDisplay).toStdString() : std::string("null");
        } else if (key == "sequence") {
            row[key] = optionalNumber(sequence);
        } else {
            bool done = false;
            for (const FlagColumn &flag : kFlagColumns) {
                if (key == flag.column) {
                    row[key] = optionalNumber(this->*flag.member);
                    done = true;
                    break;
                }
            }
            for (const TextColumn &text : kTextColumns) {
                if (!done && key == text.column) {
                    row[key] = optionalText(this->*text.member);
                    break;
                }
            }
        }
    }
    return row;
}

PONTUM_REGISTER_RECORD(MenuPath)
