#pragma once

#include "core/connectors/rest_service.h"

// The connector of Dynamics 365 Finance and Operations and Business Central. It adds two rules to
// the common ones: Business Central reads and creations carry the chosen company, and a record is
// replaced, changed or deleted only with an entity tag in "If-Match", so the server refuses a
// change over someone else's newer one (412, raised as StaleRecordError). The tag is the one of
// the version the user loaded; only a caller that has none makes the connector read the current one.
class MsDynamicsRest : public RestService {
public:
    using RestService::RestService;

    QCoro::Task<std::optional<RestResponse>> read(RestAddress address, ReadBudget budget) override;
    QCoro::Task<RestResponse> post(net::RequestAddress address, Value payload,
                                   std::optional<HrefLinkType> linkType = std::nullopt) override;
    // Absent when no tag was given and the record carries none: nothing is changed then.
    QCoro::Task<std::optional<RestResponse>> put(net::RequestAddress address, Value payload,
                                                 std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<std::optional<RestResponse>> patch(net::RequestAddress address, Value payload,
                                                   std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<RestResponse> delete_(net::RequestAddress address, std::optional<QString> entityTag = std::nullopt) override;
    QCoro::Task<std::optional<Value>> fetchEntityDetails(net::RequestAddress resource, QString query) override;

    // The address with the company parameter where Business Central needs it: not for Finance and
    // Operations, not for an address that already names a company, not without a chosen company.
    [[nodiscard]] static QString updateUrlWithCompany(const QString &address, std::optional<EntityType> kind,
                                                      const std::optional<QString> &companyName);
    // The entity tag of a record read: its ETag header, else "@odata.etag"; absent without one.
    // Throws when the body is no JSON object.
    [[nodiscard]] static std::optional<QString> entityTagOf(const RestResponse &read);

private:
    QCoro::Task<RestResponse> send(RestRequest request, std::shared_ptr<OAuthClient> client);
    QCoro::Task<std::optional<QString>> readEntityTag(RestAddress address);
    QCoro::Task<std::optional<RestResponse>> change(QByteArray method, net::RequestAddress address, Value payload,
                                                    std::optional<QString> entityTag);
};
