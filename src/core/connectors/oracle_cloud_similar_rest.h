#pragma once

#include "core/connectors/rest_service.h"

// The connector of REST services shaped like Oracle Cloud resources but reached with the instance's
// own login token (its JWT). The only connector with file upload, and the only one whose post and
// upload turn a failure to send into an error reply (status 400, body {"error": text}).
class OracleCloudSimilarRest : public RestService {
public:
    using RestService::RestService;

    QCoro::Task<std::optional<RestResponse>> read(RestAddress address, ReadBudget budget) override;
    QCoro::Task<RestResponse> post(net::RequestAddress address, Value payload,
                                   std::optional<HrefLinkType> linkType = std::nullopt) override;
    QCoro::Task<std::optional<RestResponse>> put(net::RequestAddress address, Value payload,
                                                 std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<std::optional<RestResponse>> patch(net::RequestAddress address, Value payload,
                                                   std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<RestResponse> delete_(net::RequestAddress address, std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<std::optional<Value>> fetchEntityDetails(net::RequestAddress resource, QString query) override;
    // One multipart part "files" with the file's name and bytes; the reply's body is not read.
    QCoro::Task<RestResponse> fileUpload(net::RequestAddress address, UploadFile file) override;

    [[nodiscard]] static RestResponse errorReply(const QString &failure);
};
