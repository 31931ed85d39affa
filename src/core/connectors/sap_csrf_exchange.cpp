#include "core/connectors/sap_csrf_exchange.h"

SapCsrfExchange SapCsrfExchange::fromReply(const RawReply &reply)
{
    SapCsrfExchange exchange;
    const QList<QByteArray> tokens = reply.headerValues("x-csrf-token");
    if (!tokens.isEmpty())
        exchange.token = tokens.first().trimmed();
    // A Set-Cookie line carries attributes (Path, Secure, HttpOnly...) after its first ';'; only
    // the name=value pair before it is a cookie to send back.
    for (const QByteArray &line : reply.headerValues("set-cookie")) {
        const QByteArray pair = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed();
        if (!pair.isEmpty())
            exchange.cookies.append(pair);
    }
    exchange.entityTags = reply.headerValues("etag");
    return exchange;
}

QByteArray SapCsrfExchange::cookieHeader() const
{
    QByteArray header;
    for (const QByteArray &cookie : cookies)
        header += cookie + ';';
    return header;
}

bool SapCsrfExchange::asksForToken(const RawReply &reply)
{
    if (reply.statusCode != 403)
        return false;
    const QList<QByteArray> tokens = reply.headerValues("x-csrf-token");
    return !tokens.isEmpty() && tokens.first().trimmed().compare("required", Qt::CaseInsensitive) == 0;
}
