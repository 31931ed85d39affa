#include "core/connectors/app_instance_view.h"

#include "core/connectors/http_error.h"
#include "core/connectors/oauth_client.h"
#include "core/metadata/app_instance.h"

AppInstanceView::AppInstanceView(std::shared_ptr<AppInstance> instance) : m_instance(std::move(instance))
{
    if (!m_instance)
        throw ConnectorError(QStringLiteral("A connector needs an instance"));
}

std::optional<qint64> AppInstanceView::id() const { return m_instance->id; }
std::optional<EntityType> AppInstanceView::type() const { return m_instance->type; }
std::optional<QString> AppInstanceView::instanceName() const { return m_instance->instanceName; }
std::optional<QString> AppInstanceView::instanceCode() const { return m_instance->instanceCode; }

std::optional<QString> AppInstanceView::hostAddress() const
{
    if (!m_instance->hostName)
        return std::nullopt;
    if (!m_instance->hostPort)
        return m_instance->hostName;
    return *m_instance->hostName + QLatin1Char(':') + QString::number(*m_instance->hostPort);
}

std::optional<AuthorizationType> AppInstanceView::authorizationType() const { return m_instance->authorizationType; }
std::optional<QString> AppInstanceView::userName() const { return m_instance->userName; }
std::optional<QString> AppInstanceView::password() const { return m_instance->password; }

std::shared_ptr<OAuthClient> AppInstanceView::oAuthClient() const
{
    return std::dynamic_pointer_cast<OAuthClient>(m_instance->oAuthClient);
}

void AppInstanceView::clearLoginState()
{
    m_instance->accessToken.reset();
    m_instance->idToken.reset();
    m_instance->oAuthClient.reset();
    m_instance->oauthParameters = Value::object();
}
