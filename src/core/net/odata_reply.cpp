#include "core/net/odata_reply.h"

#include "core/net/server_link.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace ODataReply {

namespace {

// V2 wraps a single record or a page in "d"; V4 does not.
const Value &unwrapped(const Value &reply)
{
    const Value *d = value::find(reply, "d");
    return d && d->is_object() ? *d : reply;
}

} // namespace

std::optional<QString> entityTagOfRecord(const Value &record)
{
    const Value &inner = unwrapped(record);
    if (auto tag = value::textAt(inner, "@odata.etag"))
        return tag;
    if (const Value *metadata = value::find(inner, "__metadata"))
        return value::textAt(*metadata, "etag");
    return std::nullopt;
}

std::optional<QString> entityTag(const std::optional<QString> &etagHeader, const Value &body)
{
    if (etagHeader && !etagHeader->trimmed().isEmpty())
        return etagHeader->trimmed();
    return entityTagOfRecord(body);
}

const Value *rowsOf(const Value &reply)
{
    if (const Value *rows = value::find(reply, "value"); rows && rows->is_array())
        return rows;
    if (const Value *d = value::find(reply, "d")) {
        if (const Value *rows = value::find(*d, "results"); rows && rows->is_array())
            return rows;
    }
    return nullptr;
}

std::optional<QUrl> nextLink(const Value &reply, const QUrl &requestUrl)
{
    std::optional<QString> link = value::textAt(reply, "@odata.nextLink");
    if (!link) {
        if (const Value *d = value::find(reply, "d"))
            link = value::textAt(*d, "__next");
    }
    if (!link || link->trimmed().isEmpty())
        return std::nullopt;
    QUrl base = requestUrl;
    // A V4 payload's relative URLs are relative to its context URL, which is relative to the request.
    if (const std::optional<QString> context = value::textAt(reply, "@odata.context"))
        base = requestUrl.resolved(QUrl(*context));
    return base.resolved(QUrl(link->trimmed()));
}

std::optional<qint64> count(const Value &reply)
{
    const Value *found = value::find(reply, "@odata.count");
    if (!found) {
        if (const Value *d = value::find(reply, "d"))
            found = value::find(*d, "__count");
    }
    if (!found)
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    if (found->is_string()) {
        bool ok = false;
        const qint64 n = value::toQString(*found).toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

QUrl serviceRoot(const QUrl &entityAddress)
{
    QStringList segments = entityAddress.path().split(QLatin1Char('/'));
    while (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast();
    qsizetype keyed = -1;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments.at(i).contains(QLatin1Char('('))) {
            keyed = i;
            break;
        }
    }
    segments = segments.mid(0, keyed >= 0 ? keyed : qMax<qsizetype>(segments.size() - 1, 0));
    QUrl root = entityAddress;
    root.setQuery(QString());
    root.setFragment(QString());
    root.setPath(segments.join(QLatin1Char('/')) + QLatin1Char('/'));
    return root;
}

std::optional<QUrl> followable(const QUrl &link, const QUrl &request)
{
    if (!link.isValid() || link.isRelative())
        return std::nullopt;
    return ServerLink::inService(link.toString(QUrl::FullyEncoded),
                                 {QUrl(), ServerLink::serviceRootOf(request), ServerLink::OtherHost::movedOntoInstance});
}

std::optional<qint64> v2DateMillis(const QString &text)
{
    static const QRegularExpression date(QRegularExpression::anchoredPattern(QStringLiteral(R"(/Date\((-?\d+)([+-]\d{4})?\)/)")));
    const QRegularExpressionMatch match = date.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 millis = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The milliseconds are the instant in UTC; an offset only tells the zone it was written in.
    return millis;
}

Value plainRecord(const Value &record, const QMap<QString, InputType> &fieldTypes, Links links)
{
    if (!record.is_object())
        return record;
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*-?\d+(\.\d+)?\s*$)"));
    Value plain = Value::object();
    for (const auto &[key, cell] : record.items()) {
        if (cell.is_object() && cell.contains("__deferred")) {
            if (links == Links::keep)
                plain[key] = cell;
            continue;
        }
        const auto type = fieldTypes.constFind(QString::fromStdString(key));
        if (type == fieldTypes.cend() || !cell.is_string()) {
            plain[key] = cell;
            continue;
        }
        const QString text = value::toQString(cell);
        if (*type == InputType::date || *type == InputType::dateTime) {
            const std::optional<qint64> millis = v2DateMillis(text);
            const QDateTime at = millis ? QDateTime::fromMSecsSinceEpoch(*millis, QTimeZone::utc()) : QDateTime();
            // Only a year of four digits fits the text form; any other instant stays as the server wrote it.
            if (at.isValid() && at.date().year() >= 1 && at.date().year() <= 9999) {
                plain[key] = (*type == InputType::date ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                                       : at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")))
                                 .toStdString();
                continue;
            }
        } else if (*type == InputType::number && decimal.match(text).hasMatch()) {
            const QString trimmed = text.trimmed();
            bool ok = false;
            if (!trimmed.contains(QLatin1Char('.'))) {
                const qint64 whole = trimmed.toLongLong(&ok);
                if (ok) {
                    plain[key] = whole;
                    continue;
                }
            }
            const double number = trimmed.toDouble(&ok);
            if (ok) {
                plain[key] = number;
                continue;
            }
        }
        plain[key] = cell;
    }
    return plain;
}

} // namespace ODataReply
