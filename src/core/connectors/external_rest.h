#pragma once

#include "core/connectors/rest_service.h"

// The connector of generic REST services outside the supported business systems. Reads, replacements
// and partial updates go without headers of their own; creations and deletions carry the instance
// header map (its JWT). No entity-details query and no upload.
class ExternalRest : public RestService {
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
};
