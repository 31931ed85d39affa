#include "core/connectors/credential_gate.h"

#include "core/connectors/http_error.h"
#include "core/net/server_link.h"

#include <QLoggingCategory>

#include <map>

Q_LOGGING_CATEGORY(lcCredentialGate, "pontum.rest.credentials", QtWarningMsg)

namespace connectors {

namespace {

QString originText(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

} // namespace

bool isCredentialHeader(const QByteArray &name)
{
    static const QByteArray names[] = {"authorization", "proxy-authorization", "apikey", "cookie", "x-csrf-token"};
    const QByteArray trimmed = name.trimmed();
    return std::any_of(std::begin(names), std::end(names),
                       [&](const QByteArray &n) { return trimmed.compare(n, Qt::CaseInsensitive) == 0; });
}

bool onCredentialOrigin(const QUrl &url, const QStringList &origins)
{
    return ServerLink::onAnyOrigin(url, origins);
}

QList<QByteArray> withholdForeignCredentials(RestRequest &request)
{
    QList<QByteArray> removed;
    if (onCredentialOrigin(request.url, request.credentialOrigins))
        return removed;
    request.headers.removeIf([&](const auto &header) {
        if (!isCredentialHeader(header.first))
            return false;
        removed.append(header.first);
        return true;
    });
    if (!removed.isEmpty())
        logWithheld(request.url, QString::fromLatin1(removed.join(", ")));
    return removed;
}

void logWithheld(const QUrl &url, const QString &what)
{
    qCWarning(lcCredentialGate).noquote() << "credentials withheld from" << originText(url)
                                          << "(not the instance's own host):" << what;
}

void refuseBrokenHeaders(const RestRequest &request)
{
    const auto broken = [](const QByteArray &text) {
        return text.contains('\r') || text.contains('\n') || text.contains('\0');
    };
    for (const auto &[name, value] : request.headers) {
        if (!broken(name) && !broken(value))
            continue;
        QString shown = QString::fromLatin1(name.left(64));
        shown.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar());
        throw ConnectorError(
            QStringLiteral("The header \"%1\" holds a line break or NUL character; the request was not sent").arg(shown));
    }
}

} // namespace connectors
