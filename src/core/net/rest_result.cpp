/*
 * Finds the rows inside a decoded back-end reply and hands them on, either wrapped under "items"
 * or as a pointer to the list. The public functions go through rowsOf, which picks the place by
 * the back-end profile and answers a reference, so nothing is copied before asItems builds the new
 * map. Such a reference points into the caller's reply or to the shared null of noRows.
 */
#include "core/net/rest_result.h"

#include "core/foundation/back_end_profile.h"

namespace net {

namespace {

// One shared null, whose address also serves as a marker: the moving overload compares against it
// before it moves anything.
const Value &noRows()
{
    static const Value none;
    return none;
}

// Each finder answers where the rows lie inside the reply (or the reply itself), never a copy.
const Value &quickBooksRows(const Value &queryResponse, const std::optional<QString> &entity)
{
    if (!queryResponse.is_object())
        return noRows();
    if (entity) {
        if (const Value *rows = value::find(queryResponse, toStd(*entity)))
            return *rows;
    }
    for (const auto &[key, rows] : queryResponse.items()) {
        if (rows.is_array())
            return rows;
    }
    return noRows();
}

const Value &sapRows(const Value &reply)
{
    // An object under "d" is settled first: {"d":{"results":[...]}} gives the list, {"d":{"ID":5}}
    // gives the inner object. Only without such an object are "value" and then "items" tried.
    const Value *d = value::find(reply, "d");
    if (d && d->is_object()) {
        if (const Value *results = value::find(*d, "results"))
            return *results;
        // A read of one entity answers it directly under "d".
        return *d;
    }
    if (const Value *rows = value::find(reply, "value"))
        return *rows;
    if (const Value *rows = value::find(reply, "items"))
        return *rows;
    return reply;
}

// The member under key when the reply has it, else the reply itself.
const Value &memberOrReply(const Value &reply, const char *key)
{
    const Value *member = value::find(reply, key);
    return member ? *member : reply;
}

const Value &rowsOf(const Value &reply, std::optional<EntityType> type, const std::optional<QString> &quickBooksEntity)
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
    case backend::RowsAt::queryResponse: {
        const Value *response = value::find(reply, "QueryResponse");
        return response ? quickBooksRows(*response, quickBooksEntity) : reply;
    }
    }
    return reply;
}

Value asItems(Value rows)
{
    // A lone object becomes a list of one, so {"Id":7} ends as {"items":[{"Id":7}]}. Arrays, null
    // and plain values are stored as they are.
    if (rows.is_object())
        rows = Value::array({std::move(rows)});
    Value result = Value::object();
    result["items"] = std::move(rows);
    return result;
}

} // namespace

Value getDataFromRestResult(const Value &reply, std::optional<EntityType> type,
                            const std::optional<QString> &quickBooksEntity)
{
    return asItems(rowsOf(reply, type, quickBooksEntity));
}

// The pointer leads into the reply, so the reply must outlive it and stay unchanged meanwhile.
const Value *rowListOf(const Value &reply, std::optional<EntityType> type, const std::optional<QString> &quickBooksEntity)
{
    const Value &rows = rowsOf(reply, type, quickBooksEntity);
    return rows.is_array() ? &rows : nullptr;
}

Value getDataFromRestResult(Value &&reply, std::optional<EntityType> type, const std::optional<QString> &quickBooksEntity)
{
    const Value &rows = rowsOf(reply, type, quickBooksEntity);
    // The shared null is a const static that does not belong to this reply, so it must not reach
    // the const_cast and move below.
    if (&rows == &noRows())
        return asItems(Value());
    // The rows lie inside the reply this call owns: moved out, not copied.
    return asItems(std::move(const_cast<Value &>(rows)));
}

} // namespace net
