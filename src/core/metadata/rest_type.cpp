#include "core/metadata/rest_type.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(RestType)

RestType RestType::fromMap(const Value &map) { return build<RestType>(map); }

Value RestType::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<RestType>> &RestType::fields()
{
    using R = RestType;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("rest_type_name", "restTypeName", &R::restTypeName),
        textField("rest_type_code", "restTypeCode", &R::restTypeCode),
        textField("icon", "icon", &R::icon),
        textField("description", "description", &R::description),
        textField("update_type", "updateType", &R::updateType),
        textField("search_result_key", "searchResultKey", &R::searchResultKey),
        textField("save_result_key", "saveResultKey", &R::saveResultKey),
        textField("search_limit", "searchLimit", &R::searchLimit),
        textField("search_order_by", "searchOrderBy", &R::searchOrderBy),
        textField("action_history", "actionHistory", &R::actionHistory),
        textField("header_accept", "headerAccept", &R::headerAccept),
        textField("response_data_type", "responseDataType", &R::responseDataType),
        textField("post_data_type", "postDataType", &R::postDataType),
    };
    return list;
}

const RecordMetadata &RestType::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .requiredColumnNames = QStringList{"id", "rest_type_name", "rest_type_code", "update_type"},
    };
    return meta;
}
