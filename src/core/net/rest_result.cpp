#include "core/net/rest_result.h"

namespace CommonUtils {

namespace {

bool isSapKind(std::optional<EntityType> type)
{
    return type == EntityType::sapHana || type == EntityType::sapHanaCloud || type == EntityType::sapHanaCloudSimilar;
}

bool isOracleKind(std::optional<EntityType> type)
{
    return type == EntityType::oracleCloud || type == EntityType::oracleEBS || type == EntityType::oracleCloudSimilar;
}

Value quickBooksRows(const Value &queryResponse, const std::optional<QString> &entity)
{
    if (!queryResponse.is_object())
        return Value();
    if (entity) {
        if (const Value *rows = value::find(queryResponse, toStd(*entity)))
            return *rows;
    }
    for (const auto &[key, rows] : queryResponse.items()) {
        if (rows.is_array())
            return rows;
    }
    return Value();
}

Value sapRows(const Value &reply)
{
    const Value *d = value::find(reply, "d");
    if (d && d->is_object()) {
        if (const Value *results = value::find(*d, "results"))
            return *results;
        // A read of one entity answers it directly under "d".
        return *d;
    }
    if (reply.contains("value"))
        return reply["value"];
    if (reply.contains("items"))
        return reply["items"];
    return reply;
}

Value rowsOf(const Value &reply, std::optional<EntityType> type, const std::optional<QString> &quickBooksEntity)
{
    if (!reply.is_object())
        return reply;
    if (type == EntityType::oracleCloudSimilar && reply.contains("items"))
        return reply["items"];
    if (isSapKind(type))
        return sapRows(reply);
    if (type == EntityType::serviceNow && reply.contains("result"))
        return reply["result"];
    if (type == EntityType::quickBooks && reply.contains("QueryResponse"))
        return quickBooksRows(reply["QueryResponse"], quickBooksEntity);
    if (type == EntityType::salesForce && reply.contains("records"))
        return reply["records"];
    if ((type == EntityType::msDynamics || type == EntityType::msDynamicsBusiness) && reply.contains("value"))
        return reply["value"];
    if (isOracleKind(type) && reply.contains("items"))
        return reply["items"];
    return reply;
}

} // namespace

Value getDataFromRestResult(const Value &reply, std::optional<EntityType> type,
                            const std::optional<QString> &quickBooksEntity)
{
    Value rows = rowsOf(reply, type, quickBooksEntity);
    if (rows.is_object())
        rows = Value::array({std::move(rows)});
    Value result = Value::object();
    result["items"] = std::move(rows);
    return result;
}

} // namespace CommonUtils
