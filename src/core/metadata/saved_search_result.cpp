#include "core/metadata/saved_search_result.h"

#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/db/record_registry.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"

using namespace config_record;

PONTUM_REGISTER_RECORD_WITH_OBJECT_MAP(SavedSearchResult, savedSearchResultObjectMap)

SavedSearchResult::SavedSearchResult(Params params)
    : id(params.id), savedResultName(std::move(params.savedResultName)),
      savedResultCode(std::move(params.savedResultCode)), description(std::move(params.description)),
      icon(std::move(params.icon)), searchUrl(std::move(params.searchUrl)), queryLimit(params.queryLimit),
      queryOffset(params.queryOffset), defaultViewType(std::move(params.defaultViewType)),
      menuPathId(params.menuPathId), resultItems(std::move(params.resultItems)),
      entityDefinition(std::move(params.entityDefinition))
{
}

Value savedSearchResultObjectMap(const Value &row)
{
    Value map = row.is_object() ? row : Value::object();
    const Value *pathId = value::find(row, "menu_path_id");
    if (!pathId)
        pathId = value::find(row, "menuPathId");
    if (!pathId || pathId->is_null())
        return map;
    try {
        DbRepository paths;
        paths.initEntity(QStringLiteral("MenuPath"));
        Value condition = Value::object();
        condition["id"] = value::fromQString(value::toQString(*pathId));
        const std::vector<Value> rows = paths.searchRecords(condition, QStringLiteral("menu_path"), true);
        if (!rows.empty()) {
            const MenuPath path = MenuPath::fromMap(rows.front());
            if (path.entityDefinition)
                map["entity_definition"] = path.entityDefinition->toMapForDb();
        }
    } catch (const std::exception &e) {
        // The saved result still opens, only without its menu path's definition.
        qCWarning(lcDb) << "saved search menu path look-up failed:" << e.what();
    }
    return map;
}

SavedSearchResult SavedSearchResult::fromMap(const Value &map) { return build<SavedSearchResult>(map); }

Value SavedSearchResult::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<SavedSearchResult>> &SavedSearchResult::fields()
{
    using R = SavedSearchResult;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("saved_result_name", "savedResultName", &R::savedResultName),
        textField("saved_result_code", "savedResultCode", &R::savedResultCode),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
        textField("search_url", "searchUrl", &R::searchUrl),
        intField("query_limit", "queryLimit", &R::queryLimit),
        intField("query_offset", "queryOffset", &R::queryOffset),
        intField("sequence", "sequence", &R::sequence),
        textField("default_view_type", "defaultViewType", &R::defaultViewType),
        intField("menu_path_id", "menuPathId", &R::menuPathId),
        textField("result_items", "resultItems", &R::resultItems),
        intField("app_instance_id", "appInstanceId", &R::appInstanceId),
        intField("show_in_notification", "showInNotification", &R::showInNotification),
    };
    return list;
}

const RecordMetadata &SavedSearchResult::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .entityTableName = QString::fromLatin1(kTableName),
        .checkBoxColumnNames = QStringList{"show_in_notification"},
        .requiredColumnNames = QStringList{"id", "saved_result_name", "saved_result_code"},
    };
    return meta;
}
