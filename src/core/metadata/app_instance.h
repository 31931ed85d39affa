#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/config_record_fields.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QObject;
class RestType;
class ZandoroApplication;

// Authorisation types from their stored text: the short or the full form, exactly.
namespace AppInstanceIntegrator {
[[nodiscard]] std::optional<AuthorizationType> getAuthorizationTypeFromString(const std::optional<QString> &text);
} // namespace AppInstanceIntegrator

// One configured business system: its kind, where it is reached, how the user is authorised,
// and, while the app runs, its login state. A row of app_instance.
//
// password, secret and loginKey hold the clear values in memory only; rows keep them protected
// (AppInstanceSecrets), and the repository layer protects and restores them.
class AppInstance : public GenericEntity {
public:
    static constexpr const char *kClassName = "AppInstance";

    AppInstance() = default;
    AppInstance(std::optional<qint64> id, std::optional<EntityType> type, std::optional<QString> instanceName,
                std::optional<QString> instanceCode, std::optional<QString> hostName, std::optional<int> hostPort,
                std::optional<AuthorizationType> authorizationType, std::optional<QString> loginUrl);

    // From an app_instance row or a camelCase map; password, secret and loginKey come back in the
    // clear. When a protected value does not open (no key, another key, damaged), all three come
    // back empty and secretsLocked is set: the instance is still listed, and nothing is sent with a
    // wrong secret. Throws RecordTypeError when a text key, "type" or the authorisation type holds
    // another kind of value.
    [[nodiscard]] static AppInstance fromMap(const Value &map);

    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QStringLiteral("app_instance"); }
    [[nodiscard]] static const QStringList &entityColumnNames();
    [[nodiscard]] static QStringList requiredColumnNames()
    {
        return {QStringLiteral("id"),       QStringLiteral("type"),          QStringLiteral("instance_name"),
                QStringLiteral("instance_code"), QStringLiteral("sequence"), QStringLiteral("host_name")};
    }
    // The columns that hold credentials (the fields marked secret); rows keep them protected.
    [[nodiscard]] static const QStringList &secretColumnNames();
    static const std::vector<config_record::ConfigField<AppInstance>> &fields();

    std::optional<qint64> id;
    std::optional<EntityType> type;
    std::optional<QString> instanceName;
    std::optional<QString> instanceCode;
    std::optional<QString> restTypeCode;
    std::optional<qint64> sequence;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<QString> hostName;
    std::optional<QString> baseApi;
    std::optional<AuthorizationType> authorizationType;
    std::optional<QString> userName;
    std::optional<QString> password;
    std::optional<QString> loginKey;
    std::optional<QString> loginUrl;
    std::optional<QString> authorizationEndPoint;
    std::optional<QString> tokenEndPoint;
    std::optional<QString> identifier;
    std::optional<QString> secret;
    std::optional<qint64> hostPort;
    std::optional<QString> redirectUrl;
    std::optional<QString> applicationCode;
    std::optional<QString> dashboardName;
    std::optional<QString> authScopes;
    std::optional<QString> desktopRedirectUrl;

    // Login state and matched records, never stored. The OAuth client, the installed application
    // and the REST flavour are owned by the login and loading code; the instance only refers to
    // them.
    std::optional<QString> accessToken;
    std::optional<QString> idToken;
    std::shared_ptr<QObject> oAuthClient;
    std::shared_ptr<ZandoroApplication> application; // matched by applicationCode, any letter case
    std::shared_ptr<RestType> restType;              // matched by restTypeCode, lower-cased
    Value oauthParameters = Value::object();
    // The stored secrets of the row could not be opened: they are empty until entered again.
    bool secretsLocked = false;
};
