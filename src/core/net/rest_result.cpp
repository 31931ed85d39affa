#include "core/net/rest_result.h"

#include "core/foundation/back_end_profile.h"

namespace net {

namespace {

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

// The member under key when the reply has it, else the reply itself.
Value memberOrReply(const Value &reply, const char *key)
{
    return reply.contains(key) ? reply[key] : reply;
}

Value rowsOf(const Value &reply, std::optional<EntityType> type, const std::optional<QString> &quickBooksEntity)
{
    if (!reply.is_object())
        return reply;
    switch (backend::profile(type).rowsAt) {
    case backend::RowsAt::wholeReply:
        return reply;
    case backend::RowsAt::items:
        return memberOrReply(reply, "items");
    case backend::RowsAt::sapData:
        return sapRows(reply);
    case backend::RowsAt::result:
        return memberOrReply(reply, "result");
    case backend::RowsAt::records:
        return memberOrReply(reply, "records");
    case backend::RowsAt::value:
        return memberOrReply(reply, "value");
    case backend::RowsAt::queryResponse:
        return reply.contains("QueryResponse") ? quickBooksRows(reply["QueryResponse"], quickBooksEntity) : reply;
    }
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

} // namespace net
