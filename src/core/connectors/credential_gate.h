#pragma once

#include "core/connectors/rest_response.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The one place that decides whether a request may carry credentials. Every request a connector
// sends names the origins its credentials belong to (the instance's host, plus the alternate hosts
// its entity definitions send it to); the HTTP client strips authorization, API key, cookie and
// CSRF headers from a request to any other origin and logs the refusal without the values.
namespace connectors {

// authorization, proxy-authorization, apikey, cookie, x-csrf-token (any letter case).
[[nodiscard]] bool isCredentialHeader(const QByteArray &name);

// True when the address is on one of the origins (scheme, host and effective port equal). An
// origin text without a scheme never matches.
[[nodiscard]] bool onCredentialOrigin(const QUrl &url, const QStringList &origins);

// Removes every credential header of a request that is not on its own credential origins, and
// logs which header names were withheld from which host. Answers the names removed.
QList<QByteArray> withholdForeignCredentials(RestRequest &request);
// Logs that credentials of a kind (named, never their values) were not sent to an address.
void logWithheld(const QUrl &url, const QString &what);

// Refuses (throws ConnectorError) a request whose header names or values hold CR, LF or NUL: such
// a value would end the header and start another one of the sender's choosing.
void refuseBrokenHeaders(const RestRequest &request);

} // namespace connectors
