#pragma once

#include "core/connectors/rest_service.h"

#include <functional>

// The Salesforce, QuickBooks and ServiceNow connectors: plain REST requests, either through the
// instance's OAuth 2 client with a bearer token or with the instance's HTTP Basic credentials. They
// differ only in how the client is chosen, which header each operation carries, and whether a read
// trims its address; the subclasses say which.
class BasicAuthRest : public RestService {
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

    // "Accept" JSON, Basic "Authorization" from the instance's user and password, and "Content-Type"
    // JSON for the request types that carry a body in this back end's rule.
    [[nodiscard]] HeaderMap getRestHeader(const QString &requestType = {}) const;

protected:
    [[nodiscard]] virtual std::shared_ptr<OAuthClient> chooseClient() const = 0;
    [[nodiscard]] virtual bool contentTypeFor(const QString &requestType) const = 0;
    // The Basic header type a replacement is sent with.
    [[nodiscard]] virtual QString putRequestType() const = 0;
    // Reads: the instance's authorisation header (true) or the Basic header (false).
    [[nodiscard]] virtual bool readsWithAuthorisationHeader() const = 0;

private:
    QCoro::Task<RestResponse> send(RestRequest request, std::function<HeaderMap()> plainHeaders);
};

class SalesForceRest : public BasicAuthRest {
public:
    using BasicAuthRest::BasicAuthRest;

protected:
    [[nodiscard]] std::shared_ptr<OAuthClient> chooseClient() const override { return getClientForRest(); }
    [[nodiscard]] bool contentTypeFor(const QString &requestType) const override;
    [[nodiscard]] QString putRequestType() const override { return QStringLiteral("put"); }
    [[nodiscard]] bool readsWithAuthorisationHeader() const override { return true; }
};

class QuickBooksRest : public BasicAuthRest {
public:
    using BasicAuthRest::BasicAuthRest;

protected:
    [[nodiscard]] std::shared_ptr<OAuthClient> chooseClient() const override { return getClientForRest(); }
    [[nodiscard]] bool contentTypeFor(const QString &requestType) const override;
    [[nodiscard]] QString putRequestType() const override { return QStringLiteral("patch"); }
    [[nodiscard]] bool readsWithAuthorisationHeader() const override { return true; }
};

class ServiceNowRest : public BasicAuthRest {
public:
    using BasicAuthRest::BasicAuthRest;

protected:
    // Only the instance's own client: ServiceNow never borrows one registered by instance id.
    [[nodiscard]] std::shared_ptr<OAuthClient> chooseClient() const override { return getClient(); }
    [[nodiscard]] bool contentTypeFor(const QString &requestType) const override;
    [[nodiscard]] QString putRequestType() const override { return QStringLiteral("patch"); }
    [[nodiscard]] bool readsWithAuthorisationHeader() const override { return false; }
};
