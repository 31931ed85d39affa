#pragma once

#include "core/connectors/rest_service.h"

struct SapCsrfExchange;

// The connector of SAP S/4HANA Cloud OData services. SAP refuses a change unless it carries a CSRF
// token handed out by an earlier GET of the same server session, with that session's cookies. So
// without an OAuth client every read asks for a token and records it, and every change first asks
// the service root for a fresh token and session (a small service document, never the whole
// collection), then sends the change with them and with the instance's own credentials (only to
// the instance's origin). A server that hands out no token needs none: the change goes out with
// the credentials alone. A 403 asking for a token ("x-csrf-token: Required") fetches a fresh one
// once and sends again. A change carries the entity tag of the version the user loaded as
// If-Match; a 412 answer raises StaleRecordError. The last raw reply stays in
// serverResponse()/responseHeaders(). It deletes nothing: delete is the default that fails at the
// call, before anything is sent, so no road can remove an S/4HANA Cloud record from this client.
class SapCloudRest : public RestService {
public:
    using RestService::RestService;

    QCoro::Task<std::optional<RestResponse>> read(RestAddress address, ReadBudget budget) override;
    QCoro::Task<RestResponse> post(net::RequestAddress address, Value payload,
                                   std::optional<HrefLinkType> linkType = std::nullopt) override;
    QCoro::Task<std::optional<RestResponse>> put(net::RequestAddress address, Value payload,
                                                 std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<std::optional<RestResponse>> patch(net::RequestAddress address, Value payload,
                                                   std::optional<QString> entityTag = std::nullopt) override;

    // The change sequences ending in POST and PATCH.
    QCoro::Task<RestResponse> httpPost(net::RequestAddress address, Value payload);
    QCoro::Task<RestResponse> httpPatch(net::RequestAddress address, Value payload,
                                        std::optional<QString> entityTag = std::nullopt);

private:
    // The OAuth client, or null for the socket-level road; throws when the instance signs in by
    // OAuth but holds no client yet.
    [[nodiscard]] std::shared_ptr<OAuthClient> chooseClient() const;
    [[nodiscard]] static HeaderMap loginHeadersFor(const QUrl &url, bool isPostOrPatch);
    QCoro::Task<RestResponse> completeRequest(RestRequest request);
    QCoro::Task<RestResponse> throughOAuth(std::shared_ptr<OAuthClient> client, QByteArray method, net::RequestAddress address,
                                           std::optional<Value> payload, std::optional<QString> entityTag);
    QCoro::Task<RestResponse> writeSequence(QByteArray method, net::RequestAddress address, std::optional<Value> payload,
                                            std::optional<QString> entityTag);
    // A token and session from the service root of the address, sending the cookies of the
    // session so far (so the same session hands out a fresh token).
    QCoro::Task<SapCsrfExchange> fetchSession(QUrl url, QList<QByteArray> cookies);
    QCoro::Task<RestResponse> sendChange(QByteArray method, QUrl url, std::optional<Value> payload,
                                         const SapCsrfExchange &session, std::optional<QString> entityTag);
};
