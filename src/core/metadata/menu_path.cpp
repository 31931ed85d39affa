#include "core/metadata/menu_path.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/str_to_enum.h"
#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/record_reads.h"

#include <algorithm>
#include <array>

using namespace record_reads;
using namespace config_record;

namespace {

std::optional<int> intOf(const Value &v)
{
    const auto n = numericInt(&v);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

// The columns fromMap reads besides the plain fields, by their place in kOtherColumns.
enum OtherColumn : size_t { kSequence, kType, kPostPathCodes, kDefaultDisplay, kAllowGet, kAllowPost, kAllowPatch, kAllowDelete };
constexpr std::array<const char *, 8> kOtherColumns{"sequence",        "type",      "post_path_codes", "default_display",
                                                    "allow_get",       "allow_post", "allow_patch",     "allow_delete"};

// Reads the columns of one row.
class ColumnReader {
public:
    explicit ColumnReader(const Value &map) : m_map(map) {}

    // The value of the first spelling of column the map holds; null when none. Rows of the
    // table name their columns as written here: found without making other spellings. The
    // answer stays valid until the next call.
    const Value &operator()(const char *column)
    {
        if (const Value *found = value::find(m_map, column))
            return *found;
        m_other = CommonUtils::getCaseInsensitiveKeyValue(m_map, QString::fromLatin1(column));
        return m_other;
    }

    // The text value of the plain field at `field` of MenuPath::fields().
    const Value &text(size_t field) { return (*this)(MenuPath::fields()[field].column); }
    // The integer of the plain field at `field`: its camelCase key first, then its column.
    std::optional<qint64> integer(size_t field) { return record::readInteger(m_map, MenuPath::fields()[field].column); }
    const Value &other(OtherColumn column) { return (*this)(kOtherColumns[column]); }

private:
    const Value &m_map;
    Value m_other;
};

bool isMenuEntryKind(const QString &text)
{
    const auto kind = parseEnum<EntityType>(text.trimmed());
    return kind && backend::profile(*kind).menuEntryOnly;
}

} // namespace

// The plain columns. Kind, sequence, post path codes and default display have readings of their
// own; texts are read under their column name in any letter case, integers under the camelCase
// key first.
const std::vector<ConfigField<MenuPath>> &MenuPath::fields()
{
    static const std::vector<ConfigField<MenuPath>> list{
        intField("id", "id", &MenuPath::id),
        textField("path_url", "path_url", &MenuPath::pathUrl),
        textField("application_code", "application_code", &MenuPath::applicationCode),
        textField("path_code", "path_code", &MenuPath::pathCode),
        textField("module_name", "module_name", &MenuPath::moduleName),
        textField("module_api", "module_api", &MenuPath::moduleApi),
        textField("parent_path_url", "parent_path_url", &MenuPath::parentPathUrl),
        textField("parent_path_code", "parent_path_code", &MenuPath::parentPathCode),
        textField("post_path_code", "post_path_code", &MenuPath::postPathCode),
        textField("label", "label", &MenuPath::label),
        textField("icon", "icon", &MenuPath::icon),
        textField("description", "description", &MenuPath::description),
        textField("instance_name", "instance_name", &MenuPath::instanceName),
        textField("post_url", "post_url", &MenuPath::postUrl),
        textField("default_trnx", "default_trnx", &MenuPath::defaultTrnx),
        textField("result_display", "result_display", &MenuPath::resultDisplay),
        textField("path_type", "path_type", &MenuPath::pathType),
        textField("navigation_group", "navigation_group", &MenuPath::navigationGroup),
        textField("path_url_as_child", "path_url_as_child", &MenuPath::pathUrlAsChild),
        textField("alternate_host", "alternate_host", &MenuPath::alternateHost),
        textField("path_pre_fix", "path_pre_fix", &MenuPath::pathPreFix),
        textField("before_get", "before_get", &MenuPath::beforeGet),
        textField("after_get", "after_get", &MenuPath::afterGet),
        textField("before_patch", "before_patch", &MenuPath::beforePatch),
        textField("after_patch", "after_patch", &MenuPath::afterPatch),
        textField("before_post", "before_post", &MenuPath::beforePost),
        textField("after_post", "after_post", &MenuPath::afterPost),
        textField("before_delete", "before_delete", &MenuPath::beforeDelete),
        textField("after_delete", "after_delete", &MenuPath::afterDelete),
        textField("rest_table_name", "rest_table_name", &MenuPath::restTableName),
        textField("print_template_code", "print_template_code", &MenuPath::printTemplateCode),
        textField("base_table_name", "base_table_name", &MenuPath::baseTableName),
        textField("data_source_path_code", "data_source_path_code", &MenuPath::dataSourcePathCode),
        textField("data_source_instance_code", "data_source_instance_code", &MenuPath::dataSourceInstanceCode),
        textField("data_source_path_url", "data_source_path_url", &MenuPath::dataSourcePathUrl),
        intField("allow_get", "allowGet", &MenuPath::allowGet),
        intField("allow_post", "allowPost", &MenuPath::allowPost),
        intField("allow_patch", "allowPatch", &MenuPath::allowPatch),
        intField("allow_delete", "allowDelete", &MenuPath::allowDelete),
        intField("use_path_from_data_to_post", "usePathFromDataToPost", &MenuPath::usePathFromDataToPost),
        intField("enable_single_form_submission", "enableSingleFormSubmission", &MenuPath::enableSingleFormSubmission),
        intField("single_entity_for_post", "singleEntityForPost", &MenuPath::singleEntityForPost),
        intField("as_child_show_in_main", "asChildShowInMain", &MenuPath::asChildShowInMain),
    };
    return list;
}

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

namespace {

// A menu path from the columns of one row or map.
MenuPath readPath(ColumnReader &column)
{
    MenuPath path;
    const std::vector<ConfigField<MenuPath>> &fields = MenuPath::fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const ConfigField<MenuPath> &field = fields[i];
        if (field.text)
            path.*field.text = record::textOrNull(column.text(i), field.column);
        else
            path.*field.integer = column.integer(i);
    }
    path.sequence = intOf(column.other(kSequence)).value_or(9999);

    {
        const auto text = textOrNull(column.other(kType), "type");
        path.type = EntityDefinition::getEntityTypeFromString(text);
        if (!path.type && text && isMenuEntryKind(*text))
            path.storedMenuKind = text;
    }
    if (const Value &codes = column.other(kPostPathCodes); !codes.is_null()) {
        if (codes.is_object())
            path.postPathCodes = codes;
        else if (codes.is_string()) {
            const auto decoded = value::parse(value::toQString(codes));
            if (decoded && decoded->is_object())
                path.postPathCodes = *decoded;
        }
    }
    const Value &display = column.other(kDefaultDisplay);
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
    definition->allowGet = intOf(column.other(kAllowGet));
    definition->allowPost = intOf(column.other(kAllowPost));
    definition->allowPatch = intOf(column.other(kAllowPatch));
    definition->allowDelete = intOf(column.other(kAllowDelete));
    path.entityDefinition = std::move(definition);

    if (!path.label || *path.label == QLatin1String("null"))
        path.label = foundation::getCapitalWords(path.pathUrl);
    if (!path.description || *path.description == QLatin1String("null"))
        path.description = foundation::getCapitalWords(path.pathUrl);
    return path;
}

} // namespace

MenuPath MenuPath::fromMap(const Value &map)
{
    ColumnReader column(map);
    return readPath(column);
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
        } else if (const ConfigField<MenuPath> *field = fieldOf(fields(), key)) {
            row[key] = rowValue(*this, *field);
        }
    }
    return row;
}

PONTUM_REGISTER_RECORD(MenuPath)
