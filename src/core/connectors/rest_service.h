#pragma once

#include "core/connectors/multipart_body.h"
#include "core/connectors/rest_response.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppInstance;
class ConnectorEnvironment;
class ConnectorInstance;
class RestClient;
class OAuthClient;

// The address a read is sent to, or none. Made only from a net::RequestAddress (the instance's own
// address or a server's link that passed ServerLink's rule), as the changes take: a read carries
// the instance's credentials as well, so a road that turns text into one does not compile.
class RestAddress {
public:
    RestAddress() = default;
    RestAddress(std::nullopt_t) {}
    RestAddress(net::RequestAddress address) : m_address(std::move(address)) {}
    RestAddress(std::optional<net::RequestAddress> address) : m_address(std::move(address)) {}

    [[nodiscard]] bool isAbsent() const { return !m_address; }
    [[nodiscard]] QString text() const { return m_address ? m_address->text() : QString(); }
    // The parsed address. Throws ConnectorError for an absent one.
    [[nodiscard]] QUrl toUrl() const;
    [[nodiscard]] const std::optional<net::RequestAddress> &address() const { return m_address; }

private:
    std::optional<net::RequestAddress> m_address;
};

// The connector of one back-end instance: every request the system sends to a business system
// goes through one. Obtained only from init(), which keeps one per instance for the whole run.
// A connector never judges an HTTP status: it completes with the reply and the caller decides.
// Failures to send travel as exceptions (HttpError, ConnectorError, NotImplementedError).
// Connectors write nothing to the log.
class RestService {
public:
    explicit RestService(std::shared_ptr<ConnectorInstance> instance);
    virtual ~RestService();
    RestService(const RestService &) = delete;
    RestService &operator=(const RestService &) = delete;

    // The connector of an instance: the cached one when it was made for the same instance record
    // and that record still has the same id, kind and host; else a new one chosen by the kind,
    // which replaces it. The cache is keyed by the instance id, by the name only for an instance
    // without id. Throws without an instance.
    static std::shared_ptr<RestService> init(std::shared_ptr<ConnectorInstance> instance);
    static std::shared_ptr<RestService> init(std::shared_ptr<AppInstance> instance);
    // Drops the cached connector of an instance (its session ended).
    static void forget(const ConnectorInstance &instance);
    static void clearCache();

    // A GET within its budget, which every read names: a reply longer than budget.maxBytes is cut
    // off as it arrives and throws ReplyTooLargeError (so does one that arrived longer through a
    // road that reads otherwise); one that has not ended by budget.deadline is cut off and throws
    // ReadDeadlineError. Absent address: nothing is sent, and the answer is absent.
    QCoro::Task<std::optional<RestResponse>> get(RestAddress address, ReadBudget budget);
    // The changes take only a RequestAddress, as the reads do (RestAddress): the instance's own
    // address or a server's link that passed ServerLink's rule, never text.
    virtual QCoro::Task<RestResponse> post(net::RequestAddress address, Value payload,
                                           std::optional<HrefLinkType> linkType = std::nullopt) = 0;
    // `entityTag` is the tag of the version the user loaded (the read's ETag header, "@odata.etag"
    // or V2 "__metadata"."etag"), sent verbatim as If-Match by the OData connectors, so a change
    // never lands over someone else's newer one; without it they read the record's current tag.
    // Absent: nothing was changed (a Dynamics record without entity tag).
    virtual QCoro::Task<std::optional<RestResponse>> put(net::RequestAddress address, Value payload,
                                                         std::optional<QString> entityTag = std::nullopt) = 0;
    virtual QCoro::Task<std::optional<RestResponse>> patch(net::RequestAddress address, Value payload,
                                                           std::optional<QString> entityTag = std::nullopt) = 0;
    virtual QCoro::Task<RestResponse> delete_(net::RequestAddress address, std::optional<QString> entityTag = std::nullopt);
    // A request to an address for an instance that holds no credentials, as it was typed: sent
    // one-shot with no credential of any instance (no login header, token, cookie or OAuth client;
    // the request names no credential origin, so the client withholds any that would go out), a
    // payload as JSON. A read (GET) keeps to `budget`. Fails as every request does.
    static QCoro::Task<RestResponse> sendWithoutCredentials(QByteArray method, net::OpenAddress address,
                                                            std::optional<Value> payload, ReadBudget budget);
    // A cached query ("q=<query>", one parameter whatever it holds) on a resource of the logged-in
    // host, such as its "itemsV2" (net::RequestAddress::ofSessionEntity); absent when the query
    // fails.
    virtual QCoro::Task<std::optional<Value>> fetchEntityDetails(net::RequestAddress resource, QString query);
    virtual QCoro::Task<RestResponse> fileUpload(net::RequestAddress address, UploadFile file);

    // "Content-Type" JSON and the client's current access token as bearer "authorization".
    [[nodiscard]] virtual HeaderMap getHeaderForOAuth(const OAuthClient &client) const;
    // The OAuth client a request goes through, or null for a plain one-shot request: the
    // instance's own client when it signs in by OAuth.
    [[nodiscard]] std::shared_ptr<OAuthClient> getClient() const;
    // The instance's own OAuth client whatever its authorisation type, else the one registered for
    // its id, else getClient().
    [[nodiscard]] std::shared_ptr<OAuthClient> getClientForRest() const;

    [[nodiscard]] const ConnectorInstance &appInstance() const { return *m_instance; }
    // The last raw reply of a socket-level request and its headers (SAP only; empty otherwise).
    [[nodiscard]] const std::optional<RawReply> &serverResponse() const { return m_serverResponse; }
    [[nodiscard]] const QMap<QString, QStringList> &responseHeaders() const { return m_responseHeaders; }

protected:
    // The connector's own GET: each request it makes for the read carries the budget (within()).
    virtual QCoro::Task<std::optional<RestResponse>> read(RestAddress address, ReadBudget budget) = 0;
    // The request limited to the budget: its reply cap and its deadline.
    [[nodiscard]] static RestRequest within(RestRequest request, const ReadBudget &budget);
    [[nodiscard]] static ConnectorEnvironment &env();
    // A request whose credentials belong to this connector's instance (credentialOrigins()).
    [[nodiscard]] RestRequest makeRequest(QByteArray method, QUrl url, const HeaderMap &headers,
                                          std::optional<QByteArray> body = std::nullopt) const;
    // Without headers of its own: the way most requests start.
    [[nodiscard]] RestRequest makeRequest(QByteArray method, QUrl url,
                                          std::optional<QByteArray> body = std::nullopt) const;
    // The instance's host and the alternate hosts its entity definitions address: the only
    // origins its credentials, tokens and OAuth client are used for.
    [[nodiscard]] QStringList credentialOrigins() const;
    // The HTTP client of the environment, else the shared one.
    [[nodiscard]] static RestClient &httpClient();
    [[nodiscard]] static QByteArray jsonBody(const Value &payload);
    // A one-shot request with the platform HTTP client.
    static QCoro::Task<RestResponse> sendOneShot(RestRequest request);
    // A request through an OAuth client with this connector's OAuth header map.
    QCoro::Task<RestResponse> sendThroughOAuth(std::shared_ptr<OAuthClient> client, RestRequest request) const;
    // A request through an OAuth client as it is. An address off the request's credential
    // origins never goes through the client (it would add its token): it goes as a one-shot
    // request without credentials.
    QCoro::Task<RestResponse> sendThroughClient(std::shared_ptr<OAuthClient> client, RestRequest request) const;
    // Through the instance's OAuth client when it has one; otherwise a one-shot request, carrying the
    // instance's own headers when asked.
    QCoro::Task<RestResponse> sendAuthorised(RestRequest request, bool withInstanceHeaders) const;
    // A GET of an address as sendAuthorised sends it; absent for an absent address or when a
    // one-shot request cannot be sent (a failed read answers nothing).
    QCoro::Task<std::optional<RestResponse>> getAbsolute(RestAddress address, ReadBudget budget, bool withInstanceHeaders) const;
    // The Oracle Cloud login map for a request: its credentials only when the address is on the
    // host of the logged-in Oracle Cloud instance; elsewhere "Content-Type" alone.
    [[nodiscard]] static HeaderMap oracleLoginHeadersFor(const QUrl &url, std::optional<HrefLinkType> linkType);
    // The shared entity-details query, addressed by the host of the given kind's login.
    QCoro::Task<std::optional<Value>> fetchOracleEntityDetails(net::RequestAddress resource, QString query);

    std::optional<RawReply> m_serverResponse;
    QMap<QString, QStringList> m_responseHeaders;

private:
    // Whether a cached connector may serve this instance: the same record, still with the id,
    // kind and host it was made for. One instance's token never goes to another instance's host,
    // and a record read again (which the login may have given a new token) is never shadowed by
    // its stale copy.
    [[nodiscard]] bool servesSameBackEnd(const ConnectorInstance &instance) const;

    struct BackEnd {
        std::optional<qint64> id;
        std::optional<EntityType> type;
        std::optional<QString> host;
    };
    std::shared_ptr<ConnectorInstance> m_instance;
    BackEnd m_madeFor;
};
