#include "core/metadata/app_instance.h"

#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/secret_box.h"
#include "core/metadata/entity_definition.h"
#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"

using namespace config_record;

namespace AppInstanceIntegrator {

std::optional<AuthorizationType> getAuthorizationTypeFromString(const std::optional<QString> &text)
{
    return text ? parseEnum<AuthorizationType>(*text) : std::nullopt;
}

} // namespace AppInstanceIntegrator

namespace {

std::optional<QString> authorizationText(std::optional<AuthorizationType> type)
{
    return type ? std::optional(toValue(*type)) : std::nullopt;
}

ConfigField<AppInstance> columnKeyFirst(ConfigField<AppInstance> field)
{
    field.columnKeyFirst = true;
    return field;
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

const std::vector<ConfigField<AppInstance>> &AppInstance::fields()
{
    static const std::vector<ConfigField<AppInstance>> list{
        intField("id", "id", &AppInstance::id),
        enumField<AppInstance, EntityType, &AppInstance::type, &EntityDefinition::getEntityTypeFromString,
                  &EntityDefinition::getEntityTypeAsString>("type", "type"),
        textField("instance_name", "instanceName", &AppInstance::instanceName),
        textField("instance_code", "instanceCode", &AppInstance::instanceCode),
        textField("rest_type_code", "restTypeCode", &AppInstance::restTypeCode),
        intField("sequence", "sequence", &AppInstance::sequence),
        textField("icon", "icon", &AppInstance::icon),
        textField("description", "description", &AppInstance::description),
        textField("host_name", "hostName", &AppInstance::hostName),
        textField("base_api", "baseApi", &AppInstance::baseApi),
        enumField<AppInstance, AuthorizationType, &AppInstance::authorizationType,
                  &AppInstanceIntegrator::getAuthorizationTypeFromString, &authorizationText>("authorization_type",
                                                                                            "authorizationType"),
        textField("user_name", "userName", &AppInstance::userName),
        secretField("password", "password", &AppInstance::password),
        secretField("login_key", "loginKey", &AppInstance::loginKey),
        textField("login_url", "loginUrl", &AppInstance::loginUrl),
        textField("authorization_end_point", "authorizationEndPoint", &AppInstance::authorizationEndPoint),
        textField("token_end_point", "tokenEndPoint", &AppInstance::tokenEndPoint),
        textField("identifier", "identifier", &AppInstance::identifier),
        secretField("secret", "secret", &AppInstance::secret),
        columnKeyFirst(intField("host_port", "hostPort", &AppInstance::hostPort)),
        textField("redirect_url", "redirectUrl", &AppInstance::redirectUrl),
        textField("application_code", "applicationCode", &AppInstance::applicationCode),
        textField("dashboard_name", "dashboardName", &AppInstance::dashboardName),
        textField("auth_scopes", "authScopes", &AppInstance::authScopes),
        textField("desktop_redirect_url", "desktopRedirectUrl", &AppInstance::desktopRedirectUrl),
    };
    return list;
}

const QStringList &AppInstance::entityColumnNames()
{
    static const QStringList names = columnNames(fields());
    return names;
}

const QStringList &AppInstance::secretColumnNames()
{
    static const QStringList names = config_record::secretColumnNames(fields());
    return names;
}

AppInstance AppInstance::fromMap(const Value &map)
{
    AppInstance instance = build<AppInstance>(map);
    try {
        for (const ConfigField<AppInstance> &field : fields()) {
            if (field.secret)
                instance.*field.text = AppInstanceSecrets::reveal(instance.*field.text);
        }
    } catch (const SecretError &) {
        // One row that does not open must not hide the others, nor lend a half-opened secret.
        for (const ConfigField<AppInstance> &field : fields()) {
            if (field.secret)
                (instance.*field.text).reset();
        }
        instance.secretsLocked = true;
    }
    return instance;
}

PONTUM_REGISTER_RECORD(AppInstance)
