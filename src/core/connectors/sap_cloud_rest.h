#pragma once

#include "core/connectors/rest_service.h"

// The connector of SAP S/4HANA Cloud OData services. SAP refuses a write unless it carries a CSRF
// token handed out by an earlier GET of the same server session, with that session's cookies. So
// without an OAuth client every read asks for a token and records it, and every write first GETs
// the write address for a fresh token, cookies and entity tag, then sends the write with them and
// without the login credentials. The last raw reply stays in serverResponse()/responseHeaders().
class SapCloudRest : public RestService {
public:
    using RestService::RestService;

    QCoro::Task<std::optional<RestResponse>> get(RestAddress address) override;
    QCoro::Task<RestResponse> post(QString address, Value payload,
                                   std::optional<HrefLinkType> linkType = std::nullopt) override;
    // Without an OAuth client a replacement goes out as a POST through the write sequence.
    QCoro::Task<std::optional<RestResponse>> put(QString address, Value payload) override;
    QCoro::Task<std::optional<RestResponse>> patch(QString address, Value payload) override;

    // The write sequences ending in POST and PATCH.
    QCoro::Task<RestResponse> httpPost(QString address, Value payload);
    QCoro::Task<RestResponse> httpPatch(QString address, Value payload);

private:
    // The OAuth client, or null for the socket-level road; throws when the instance signs in by
    // OAuth but holds no client yet.
    [[nodiscard]] std::shared_ptr<OAuthClient> chooseClient() const;
    [[nodiscard]] static HeaderMap loginHeadersFor(const QUrl &url, bool isPostOrPatch);
    QCoro::Task<RestResponse> completeRequest(RestRequest request);
    QCoro::Task<RestResponse> writeSequence(QByteArray method, QString address, Value payload);
};
