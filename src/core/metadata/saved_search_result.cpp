#include "core/metadata/saved_search_result.h"

using namespace config_record;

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
        .entityTableName = entityTableName(),
        .checkBoxColumnNames = QStringList{"show_in_notification"},
        .requiredColumnNames = QStringList{"id", "saved_result_name", "saved_result_code"},
    };
    return meta;
}
