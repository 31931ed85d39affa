#include "core/connectors/oracle_cloud_similar_rest.h"

#include "core/connectors/connector_environment.h"
#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/connectors/payload_cleaning.h"

RestResponse OracleCloudSimilarRest::errorReply(const QString &failure)
{
    RestResponse reply;
    reply.statusCode = 400;
    reply.body = value::dump(Value{{"error", toStd(failure)}});
    return reply;
}

QCoro::Task<std::optional<RestResponse>> OracleCloudSimilarRest::read(RestAddress address, ReadBudget budget)
{
    co_return co_await getAbsolute(std::move(address), budget, true);
}

QCoro::Task<RestResponse> OracleCloudSimilarRest::post(net::RequestAddress address, Value payload, std::optional<HrefLinkType>)
{
    const Value cleaned = connectors::cleanDataBeforePosting(payload);
    const QUrl url = address.url();
    RestRequest request = makeRequest("POST", url, jsonBody(cleaned));
    if (auto client = getClient())
        co_return co_await sendThroughOAuth(client, std::move(request));
    request.addHeaders(env().instanceHeaders(appInstance()));
    try {
        co_return co_await sendOneShot(std::move(request));
    } catch (const OutcomeUnknownError &) {
        throw; // sent, answer cut off: not a refusal to report as one
    } catch (const HttpError &e) {
        co_return errorReply(e.text());
    }
}

QCoro::Task<std::optional<RestResponse>> OracleCloudSimilarRest::put(net::RequestAddress address, Value payload,
                                                                      std::optional<QString>)
{
    co_return co_await sendAuthorised(makeRequest("PUT", address.url(), jsonBody(payload)), true);
}

QCoro::Task<std::optional<RestResponse>> OracleCloudSimilarRest::patch(net::RequestAddress address, Value payload,
                                                                        std::optional<QString>)
{
    co_return co_await sendAuthorised(makeRequest("PATCH", address.url(), jsonBody(payload)), true);
}

QCoro::Task<RestResponse> OracleCloudSimilarRest::delete_(net::RequestAddress address, std::optional<QString>)
{
    co_return co_await sendAuthorised(makeRequest("DELETE", address.url()), true);
}

QCoro::Task<std::optional<Value>> OracleCloudSimilarRest::fetchEntityDetails(net::RequestAddress resource, QString query)
{
    co_return co_await fetchOracleEntityDetails(std::move(resource), std::move(query));
}

QCoro::Task<RestResponse> OracleCloudSimilarRest::fileUpload(net::RequestAddress address, UploadFile file)
{
    const std::shared_ptr<OAuthClient> client = getClient();
    RestRequest request;
    try {
        const MultipartBody multipart = MultipartBody::singleFile("files", file);
        request.method = "POST";
        request.url = address.url();
        request.credentialOrigins = credentialOrigins();
        if (!client)
            request.addHeaders(env().instanceHeaders(appInstance()));
        // The boundary completes the content type; a bare "multipart/form-data" would be unreadable.
        request.setHeader(QByteArray("Content-Type"), multipart.contentType);
        request.body = multipart.body;
    } catch (const std::exception &e) {
        co_return errorReply(QString::fromUtf8(e.what()));
    }
    if (client)
        co_return co_await sendThroughClient(client, std::move(request));
    try {
        co_return co_await sendOneShot(std::move(request));
    } catch (const OutcomeUnknownError &) {
        throw; // sent, answer cut off: not a refusal to report as one
    } catch (const HttpError &e) {
        co_return errorReply(e.text());
    }
}
