#include "core/connectors/basic_auth_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/payload_cleaning.h"
#include "core/session/connector_instance.h"

namespace {

bool isOneOf(const QString &requestType, std::initializer_list<QLatin1String> types)
{
    const QString lower = requestType.toLower();
    return std::any_of(types.begin(), types.end(), [&](QLatin1String t) { return lower == t; });
}

} // namespace

bool SalesForceRest::contentTypeFor(const QString &requestType) const
{
    return isOneOf(requestType, {QLatin1String("post"), QLatin1String("put"), QLatin1String("patch")});
}

bool QuickBooksRest::contentTypeFor(const QString &requestType) const
{
    return isOneOf(requestType, {QLatin1String("post"), QLatin1String("patch")});
}

bool ServiceNowRest::contentTypeFor(const QString &requestType) const
{
    return isOneOf(requestType, {QLatin1String("post"), QLatin1String("patch")});
}

HeaderMap BasicAuthRest::getRestHeader(const QString &requestType) const
{
    HeaderMap header{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    // A form left open after its instance was signed out sends without the stored credentials.
    if (!env().signedOut(appInstance())) {
        const QString credentials =
            appInstance().userName().value_or(QString()) + QLatin1Char(':') + appInstance().password().value_or(QString());
        header.insert(QStringLiteral("Authorization"), QStringLiteral("Basic ") + QString::fromLatin1(credentials.toUtf8().toBase64()));
    }
    if (contentTypeFor(requestType))
        header.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return header;
}

QCoro::Task<RestResponse> BasicAuthRest::send(RestRequest request, std::function<HeaderMap()> plainHeaders)
{
    if (auto client = chooseClient())
        co_return co_await sendThroughOAuth(client, std::move(request));
    request.addHeaders(plainHeaders());
    co_return co_await sendOneShot(std::move(request));
}

QCoro::Task<std::optional<RestResponse>> BasicAuthRest::read(RestAddress address, ReadBudget budget)
{
    if (address.isAbsent())
        co_return std::nullopt;
    const QUrl url = address.toUrl();
    co_return co_await send(within(makeRequest("GET", url), budget), [this] {
        return readsWithAuthorisationHeader() ? env().authorisationHeaders(appInstance()) : getRestHeader();
    });
}

QCoro::Task<RestResponse> BasicAuthRest::post(net::RequestAddress address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    const std::optional<QByteArray> body = cleaned.empty() ? std::nullopt : std::optional(jsonBody(cleaned));
    co_return co_await send(makeRequest("POST", address.url(), body),
                            [this] { return getRestHeader(QStringLiteral("post")); });
}

QCoro::Task<std::optional<RestResponse>> BasicAuthRest::put(net::RequestAddress address, Value payload, std::optional<QString>)
{
    co_return co_await send(makeRequest("PUT", address.url(), jsonBody(payload)),
                            [this] { return getRestHeader(putRequestType()); });
}

QCoro::Task<std::optional<RestResponse>> BasicAuthRest::patch(net::RequestAddress address, Value payload, std::optional<QString>)
{
    co_return co_await send(makeRequest("PATCH", address.url(), jsonBody(payload)),
                            [this] { return getRestHeader(QStringLiteral("patch")); });
}

QCoro::Task<RestResponse> BasicAuthRest::delete_(net::RequestAddress address, std::optional<QString>)
{
    co_return co_await send(makeRequest("DELETE", address.url()),
                            [this] { return getRestHeader(); });
}

QCoro::Task<std::optional<Value>> BasicAuthRest::fetchEntityDetails(net::RequestAddress resource, QString query)
{
    co_return co_await fetchOracleEntityDetails(std::move(resource), std::move(query));
}
