#include "core/connectors/ms_dynamics_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/payload_cleaning.h"
#include "core/foundation/back_end_profile.h"
#include "core/net/odata_reply.h"
#include "core/session/connector_instance.h"

QString MsDynamicsRest::updateUrlWithCompany(const QString &address, std::optional<EntityType> kind,
                                             const std::optional<QString> &companyName)
{
    if (!backend::profile(kind).companyScoped || !companyName || companyName->isEmpty())
        return address;
    if (address.contains(QLatin1String("company")) || address.contains(QLatin1String("companies")))
        return address;
    // An OData text literal: inner quotes doubled, then percent-encoded so a name holding '&', '#'
    // or blanks cannot end the parameter or the address.
    QString literal = *companyName;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(literal));
    return address + (address.contains(QLatin1Char('?')) ? QLatin1String("&company='") : QLatin1String("?company='"))
           + encoded + QLatin1Char('\'');
}

namespace {

// The address a read or a creation is sent to: the one it was given with the company parameter
// put on it (updateUrlWithCompany). Only a query item is added: origin and path stay the given
// address's.
QUrl withCompanyOf(const net::RequestAddress &address, std::optional<EntityType> kind,
                   const std::optional<QString> &companyName)
{
    QUrl url = address.url();
    const QString withCompany = MsDynamicsRest::updateUrlWithCompany(address.text(), kind, companyName);
    const qsizetype query = withCompany.indexOf(QLatin1Char('?'));
    if (query >= 0)
        url.setQuery(withCompany.mid(query + 1), QUrl::TolerantMode);
    return url;
}

} // namespace

std::optional<QString> MsDynamicsRest::entityTagOf(const RestResponse &read)
{
    const std::optional<Value> record = value::parse(read.body);
    if (!record || !record->is_object())
        throw ConnectorError(QStringLiteral("The record read before the change is not a JSON object (HTTP %1)")
                                 .arg(read.statusCode));
    const auto header = read.headers.constFind(QStringLiteral("etag"));
    return ODataReply::entityTag(header == read.headers.cend() ? std::nullopt : std::optional(*header), *record);
}

QCoro::Task<RestResponse> MsDynamicsRest::send(RestRequest request, std::shared_ptr<OAuthClient> client)
{
    if (client)
        co_return co_await sendThroughOAuth(client, std::move(request));
    request.addHeaders(env().authorisationHeaders(appInstance()));
    co_return co_await sendOneShot(std::move(request));
}

QCoro::Task<std::optional<RestResponse>> MsDynamicsRest::read(RestAddress address, ReadBudget budget)
{
    if (address.isAbsent())
        co_return std::nullopt;
    std::shared_ptr<OAuthClient> client = getClientForRest();
    const QUrl url = withCompanyOf(*address.address(), appInstance().type(), env().d365bcCompanyName());
    co_return co_await send(within(makeRequest("GET", url), budget), client);
}

QCoro::Task<RestResponse> MsDynamicsRest::post(net::RequestAddress address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    std::shared_ptr<OAuthClient> client = getClientForRest();
    const QUrl url = withCompanyOf(address, appInstance().type(), env().d365bcCompanyName());
    // Through the OAuth client an empty creation still carries "{}"; a plain request then has no body.
    std::optional<QByteArray> body;
    if (client || !cleaned.empty())
        body = jsonBody(cleaned);
    co_return co_await send(makeRequest("POST", url, body), client);
}

QCoro::Task<std::optional<QString>> MsDynamicsRest::readEntityTag(RestAddress address)
{
    auto reading = get(std::move(address), ReadBudget::page());
    const std::optional<RestResponse> current = co_await std::move(reading);
    if (!current)
        co_return std::nullopt;
    co_return entityTagOf(*current);
}

QCoro::Task<std::optional<RestResponse>> MsDynamicsRest::change(QByteArray method, net::RequestAddress address, Value payload,
                                                                 std::optional<QString> entityTag)
{
    std::shared_ptr<OAuthClient> client = getClientForRest();
    // The loaded version's tag: reading the tag now would match whatever is on the server and so
    // overwrite a change made since the user loaded the record.
    std::optional<QString> tag = std::move(entityTag);
    if (!tag)
        tag = co_await readEntityTag(address);
    if (!tag)
        co_return std::nullopt;
    // The change goes to the address as given: the company parameter belongs to reads and creations.
    RestRequest request = makeRequest(method, address.url(), jsonBody(payload));
    request.setHeader(QByteArray("If-Match"), tag->toUtf8());
    const RestResponse response = co_await send(std::move(request), client);
    ensureNotStale(response);
    co_return response;
}

QCoro::Task<std::optional<RestResponse>> MsDynamicsRest::put(net::RequestAddress address, Value payload,
                                                              std::optional<QString> entityTag)
{
    co_return co_await change("PUT", std::move(address), std::move(payload), std::move(entityTag));
}

QCoro::Task<std::optional<RestResponse>> MsDynamicsRest::patch(net::RequestAddress address, Value payload,
                                                                std::optional<QString> entityTag)
{
    co_return co_await change("PATCH", std::move(address), std::move(payload), std::move(entityTag));
}

QCoro::Task<RestResponse> MsDynamicsRest::delete_(net::RequestAddress address, std::optional<QString> entityTag)
{
    std::shared_ptr<OAuthClient> client = getClientForRest();
    std::optional<QString> tag = std::move(entityTag);
    if (!tag)
        tag = co_await readEntityTag(address);
    RestRequest request = makeRequest("DELETE", address.url());
    // Without a tag there is no version to protect; "*" asks for the record whatever its version.
    request.setHeader(QByteArray("If-Match"), tag.value_or(QStringLiteral("*")).toUtf8());
    const RestResponse response = co_await send(std::move(request), client);
    ensureNotStale(response);
    co_return response;
}

QCoro::Task<std::optional<Value>> MsDynamicsRest::fetchEntityDetails(net::RequestAddress resource, QString query)
{
    co_return co_await fetchOracleEntityDetails(std::move(resource), std::move(query));
}
