// The OData reply reader: rows, next links, counts and V2 records. A next link is followed only on
// the origin of the request; a V2 record's dates and numbers read back to what the server sent, or
// stay as sent.
#include "fuzz_support.h"

#include "core/net/odata_reply.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

// Makes default ports explicit: an https address without a port equals the same one with 443.
// Other schemes answer -1 unless a port is written.
int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

// Refusing a link is accepted here; only an answered one must match the request's scheme, host and
// port.
void checkFollowable(const QUrl &link, const QUrl &request)
{
    const std::optional<QUrl> next = ODataReply::followable(link, request);
    if (!next)
        return;
    FUZZ_CHECK(next->scheme().compare(request.scheme(), Qt::CaseInsensitive) == 0, next->toString());
    FUZZ_CHECK(next->host().compare(request.host(), Qt::CaseInsensitive) == 0, next->toString());
    FUZZ_CHECK(effectivePort(*next) == effectivePort(request), next->toString());
}

// The field type of a key, by its first letter: d date, t date-time, n number.
QMap<QString, InputType> fieldTypesOf(const Value &record)
{
    QMap<QString, InputType> types;
    if (!record.is_object())
        return types;
    for (const auto &[key, cell] : record.items()) {
        const char first = key.empty() ? '\0' : key.front();
        if (first == 'd')
            types.insert(QString::fromStdString(key), InputType::date);
        else if (first == 't')
            types.insert(QString::fromStdString(key), InputType::dateTime);
        else if (first == 'n')
            types.insert(QString::fromStdString(key), InputType::number);
    }
    return types;
}

// An unchanged cell passes whatever its type, since a value may stay as sent. A changed one must
// have been a string in a typed field, and is then proved by reading its text again.
void checkConvertedCell(const Value &cell, const Value &out, std::optional<InputType> type)
{
    if (out == cell)
        return;
    FUZZ_CHECK(type && cell.is_string(), QString::fromStdString(cell.dump() + " -> " + out.dump()));
    const QString text = value::toQString(cell);
    if (*type == InputType::number) {
        FUZZ_CHECK(out.is_number(), QString::fromStdString(out.dump()));
        // Integers are compared as qint64, because a double can't hold every one beyond 2^53. `ok`
        // is read after the conversion has set it, so a text that fails to convert can't pass as
        // 0.
        bool ok = false;
        if (out.is_number_integer())
            FUZZ_CHECK(text.trimmed().toLongLong(&ok) == out.get<qint64>() && ok, text);
        else
            FUZZ_CHECK(text.trimmed().toDouble(&ok) == out.get<double>() && ok, text);
        return;
    }
    const std::optional<qint64> millis = ODataReply::v2DateMillis(text);
    FUZZ_CHECK(millis && out.is_string(), text);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*millis, QTimeZone::utc());
    const QString written = value::toQString(out);
    if (*type == InputType::date) {
        FUZZ_CHECK(QDate::fromString(written, QStringLiteral("yyyy-MM-dd")) == at.date(), text + QStringLiteral(" -> ") + written);
    } else {
        // The text holds whole seconds: the instant rounded down to its second.
        const qint64 second = *millis - (((*millis % 1000) + 1000) % 1000);
        // For -1 ms the remainder above comes to 999 and the second to -1000; plain division would
        // round toward zero and expect 0.
        const QDateTime back = QDateTime::fromString(written, Qt::ISODate);
        FUZZ_CHECK(back.isValid() && back.toMSecsSinceEpoch() == second, text + QStringLiteral(" -> ") + written);
    }
}

void checkPlainRecord(const Value &record)
{
    const QMap<QString, InputType> types = fieldTypesOf(record);
    const Value plain = ODataReply::plainRecord(record, types);
    if (!record.is_object()) {
        FUZZ_CHECK(plain == record);
        return;
    }
    // `out` walks the answer in step with the record and advances only past kept cells. For keys
    // a, b, c with b deferred it must stand on a, then c, then the end, so a lost, added or
    // reordered field is caught.
    auto out = plain.items().begin();
    for (const auto &[key, cell] : record.items()) {
        if (cell.is_object() && cell.contains("__deferred")) {
            FUZZ_CHECK(!plain.contains(key), QString::fromStdString(key));
            continue;
        }
        FUZZ_CHECK(out != plain.items().end() && out.key() == key, QString::fromStdString(key));
        const auto type = types.constFind(QString::fromStdString(key));
        // A key without a type passes none, so its cell must come back unchanged.
        checkConvertedCell(cell, out.value(), type == types.cend() ? std::nullopt : std::optional(*type));
        ++out;
    }
    FUZZ_CHECK(out == plain.items().end());
}

void checkReply(const Value &reply, const QUrl &request)
{
    const Value *rows = ODataReply::rowsOf(reply);
    if (rows) {
        FUZZ_CHECK(rows->is_array());
        const Value *d = value::find(reply, "d");
        // This compares pointers: the rows must be the very array inside the reply, not an equal
        // copy.
        FUZZ_CHECK(rows == value::find(reply, "value") || (d && rows == value::find(*d, "results")));
        for (const Value &row : *rows) {
            checkPlainRecord(row);
            (void)ODataReply::entityTagOfRecord(row);
        }
    }
    checkPlainRecord(reply);

    // Only an integer count has a known answer to compare; for anything else the call just has to
    // return.
    if (const Value *count = value::find(reply, "@odata.count"); count && count->is_number_integer())
        FUZZ_CHECK(ODataReply::count(reply) == count->get<qint64>());
    else
        (void)ODataReply::count(reply);

    if (const std::optional<QUrl> next = ODataReply::nextLink(reply, request))
        checkFollowable(*next, request);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    const std::uint8_t mode = input.byte();
    if (mode % 2 == 1) {
        // A V2 date text reads back to the instant written into it, whatever zone it names.
        const std::int64_t millis = input.i64();
        const std::uint16_t zone = input.u16();
        QString text = QStringLiteral("/Date(%1").arg(millis);
        // The remainder by 3 picks no zone, plus or minus, and the last four digits fill the
        // offset: 601 gives `+0601`, 10001 gives `-0001`.
        if (zone % 3 != 0)
            text += QStringLiteral("%1%2").arg(zone % 3 == 1 ? QLatin1Char('+') : QLatin1Char('-')).arg(zone % 10000, 4, 10, QLatin1Char('0'));
        text += QStringLiteral(")/");
        FUZZ_CHECK(ODataReply::v2DateMillis(text) == millis, text);
        return 0;
    }
    // A NUL ends each text early, so a seed can hold the mode byte, request, NUL, link, NUL, then
    // the JSON.
    const QUrl request(input.text(200));
    const QString link = input.text(200);
    checkFollowable(QUrl(link), request);
    const std::optional<Value> reply = value::parse(input.rest());
    if (reply)
        checkReply(*reply, request);
    return 0;
}
