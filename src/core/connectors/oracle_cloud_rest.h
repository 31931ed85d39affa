#pragma once

#include "core/connectors/rest_service.h"

// The connector of Oracle Cloud instances, and of every kind no other connector serves. Reads and
// writes carry the Oracle Cloud login map (credentials only towards the logged-in Oracle Cloud
// host); delete carries the instance's own header map. The only connector that honours the link
// type of a post: action links take their own content type.
class OracleCloudRest : public RestService {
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

private:
    QCoro::Task<RestResponse> sendCleaned(QByteArray method, net::RequestAddress address, Value payload,
                                          std::optional<HrefLinkType> linkType);
};
