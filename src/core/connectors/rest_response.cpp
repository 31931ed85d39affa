/*
 * Keeps a request's headers as an ordered list in which setHeader() leaves one entry per name, and
 * reshapes a raw reply's header lines for its readers. Request lookups ignore case, while reply
 * lookups compare exactly. fromRaw() builds the value connectors complete with, joining repeated
 * headers.
 */
#include "core/connectors/rest_response.h"

#include <algorithm>

void RestRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Dropping the old entry first keeps the name single; a replaced header therefore moves to the
    // end of the list.
    removeHeader(name);
    headers.append({name, value});
}

void RestRequest::setHeader(const QString &name, const QString &value)
{
    setHeader(name.toUtf8(), value.toUtf8());
}

void RestRequest::removeHeader(const QByteArray &name)
{
    headers.removeIf([&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void RestRequest::addHeaders(const HeaderMap &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        setHeader(it.key(), it.value());
}

bool RestRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray RestRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> RawReply::headerValues(const QByteArray &lowerName) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        // Reply names are stored lower-cased, so an argument with capitals matches nothing.
        if (key == lowerName)
            values.append(value);
    }
    return values;
}

QMap<QString, QStringList> RawReply::headerLists() const
{
    QMap<QString, QStringList> lists;
    for (const auto &[key, value] : headers)
        lists[QString::fromLatin1(key)].append(QString::fromUtf8(value));
    return lists;
}

RestResponse RestResponse::fromRaw(const RawReply &raw)
{
    RestResponse response;
    response.statusCode = raw.statusCode;
    response.body = QString::fromUtf8(raw.body);
    // Kept beside the text because fromUtf8() replaces malformed bytes, which cannot be undone.
    response.bytes = raw.body;
    for (const auto &[key, value] : raw.headers) {
        QString &slot = response.headers[QString::fromLatin1(key)];
        // Values "a" and "b" give "a, b"; an empty earlier value adds no separator.
        if (!slot.isEmpty())
            slot += QStringLiteral(", ");
        slot += QString::fromUtf8(value);
    }
    return response;
}
