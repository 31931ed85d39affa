#include "core/connectors/oauth_client.h"

#include "core/connectors/rest_client.h"

QCoro::Task<RestResponse> BearerOAuthClient::send(RestRequest request)
{
    if (!request.hasHeader("authorization"))
        request.setHeader(QByteArray("authorization"), "Bearer " + m_accessToken.toUtf8());
    co_return co_await RestClient::shared().sendForResponse(std::move(request));
}
