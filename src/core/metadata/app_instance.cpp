#include "core/metadata/app_instance.h"

#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/secret_box.h"
#include "core/metadata/entity_definition.h"
#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/record_reads.h"

#include <array>

using namespace record_reads;

namespace AppInstanceIntegrator {

std::optional<AuthorizationType> getAuthorizationTypeFromString(const std::optional<QString> &text)
{
    return text ? parseEnum<AuthorizationType>(*text) : std::nullopt;
}

} // namespace AppInstanceIntegrator

namespace {

struct TextKey {
    const char *snake;
    const char *camel;
    std::optional<QString> AppInstance::*member;
};

const std::array<TextKey, 20> kTexts{{
    {"instance_name", "instanceName", &AppInstance::instanceName},
    {"instance_code", "instanceCode", &AppInstance::instanceCode},
    {"rest_type_code", "restTypeCode", &AppInstance::restTypeCode},
    {"icon", "icon", &AppInstance::icon},
    {"description", "description", &AppInstance::description},
    {"host_name", "hostName", &AppInstance::hostName},
    {"base_api", "baseApi", &AppInstance::baseApi},
    {"user_name", "userName", &AppInstance::userName},
    {"password", "password", &AppInstance::password},
    {"login_key", "loginKey", &AppInstance::loginKey},
    {"login_url", "loginUrl", &AppInstance::loginUrl},
    {"authorization_end_point", "authorizationEndPoint", &AppInstance::authorizationEndPoint},
    {"token_end_point", "tokenEndPoint", &AppInstance::tokenEndPoint},
    {"identifier", "identifier", &AppInstance::identifier},
    {"secret", "secret", &AppInstance::secret},
    {"redirect_url", "redirectUrl", &AppInstance::redirectUrl},
    {"application_code", "applicationCode", &AppInstance::applicationCode},
    {"dashboard_name", "dashboardName", &AppInstance::dashboardName},
    {"auth_scopes", "authScopes", &AppInstance::authScopes},
    {"desktop_redirect_url", "desktopRedirectUrl", &AppInstance::desktopRedirectUrl},
}};

std::optional<qint64> integerOf(const Value *v)
{
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    return numericInt(v);
}

} // namespace

AppInstance::AppInstance(std::optional<qint64> id_, std::optional<EntityType> type_,
                         std::optional<QString> instanceName_, std::optional<QString> instanceCode_,
                         std::optional<QString> hostName_, std::optional<int> hostPort_,
                         std::optional<AuthorizationType> authorizationType_, std::optional<QString> loginUrl_)
    : id(id_), type(type_), instanceName(std::move(instanceName_)), instanceCode(std::move(instanceCode_)),
      hostName(std::move(hostName_)), authorizationType(authorizationType_), loginUrl(std::move(loginUrl_)),
      hostPort(hostPort_)
{
}

const QStringList &AppInstance::entityColumnNames()
{
    static const QStringList names{"id", "type", "instance_name", "instance_code", "rest_type_code", "sequence",
                                   "icon", "description", "host_name", "base_api", "authorization_type",
                                   "user_name", "password", "login_key", "login_url", "authorization_end_point",
                                   "token_end_point", "identifier", "secret", "host_port", "redirect_url",
                                   "application_code", "dashboard_name", "auth_scopes", "desktop_redirect_url"};
    return names;
}

AppInstance AppInstance::fromMap(const Value &map)
{
    AppInstance instance;
    const std::optional<qint64> id = integerOf(at(map, "id"));
    std::optional<qint64> port = integerOf(at(map, "hostPort"));
    if (const auto snakePort = integerOf(at(map, "host_port")))
        port = snakePort;

    // The snake_case key decides whenever it is present, even holding null.
    std::optional<AuthorizationType> authorization;
    if (const Value *v = at(map, "authorization_type"))
        authorization = AppInstanceIntegrator::getAuthorizationTypeFromString(textValue(*v, "authorization_type"));
    else if (const Value *camel = at(map, "authorizationType"))
        authorization = AppInstanceIntegrator::getAuthorizationTypeFromString(textValue(*camel, "authorizationType"));

    std::optional<EntityType> type;
    if (const Value *v = at(map, "type"))
        type = EntityDefinition::getEntityTypeFromString(textValue(*v, "type"));

    if (!map.is_object())
        return instance;
    for (const auto &[key, v] : map.items()) {
        if (key == "id") {
            instance.id = id;
        } else if (key == "type") {
            instance.type = type;
        } else if (key == "authorization_type" || key == "authorizationType") {
            instance.authorizationType = authorization;
        } else if (key == "host_port" || key == "hostPort") {
            instance.hostPort = port ? std::optional<int>(static_cast<int>(*port)) : std::nullopt;
        } else {
            for (const TextKey &text : kTexts) {
                if (key == text.snake || key == text.camel) {
                    instance.*text.member = textValue(v, key);
                    break;
                }
            }
        }
    }
    try {
        instance.password = AppInstanceSecrets::reveal(instance.password);
        instance.secret = AppInstanceSecrets::reveal(instance.secret);
        instance.loginKey = AppInstanceSecrets::reveal(instance.loginKey);
    } catch (const SecretError &) {
        // One row that does not open must not hide the others, nor lend a half-opened secret.
        instance.password.reset();
        instance.secret.reset();
        instance.loginKey.reset();
        instance.secretsLocked = true;
    }
    return instance;
}

PONTUM_REGISTER_RECORD(AppInstance)
