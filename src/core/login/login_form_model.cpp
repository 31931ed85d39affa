/*
 * Keeps the instance choice and the two credential fields of the login form in step with the
 * loaded instance list in SessionState. setInstanceValue fills the fields from a stored record and
 * notes whether the password came from there; that flag then decides what togglePasswordHidden and
 * beginPasswordEdit do.
 */
#include "core/login/login_form_model.h"

#include "core/login/login_road.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/session/session_state.h"

namespace InstanceList {

QString label(const AppInstance &instance)
{
    const QString name = instance.instanceName.value_or(QString());
    return name == QStringLiteral("ZANDORO_WEB") ? QStringLiteral("Zandoro Web") : name;
}

QList<InstanceListEntry> entries()
{
    QList<InstanceListEntry> list;
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded)
        return list;
    for (const auto &instance : *loaded) {
        if (!instance)
            continue;
        const QString text = label(*instance);
        // An instance labelled "Zandoro Web" with id 3 gets the key "Instance_Zandoro Web_3";
        // without an id the key ends in "_null".
        const QString id = instance->id ? QString::number(*instance->id) : QStringLiteral("null");
        list.append({text, instance->id, QStringLiteral("Instance_") + text + QLatin1Char('_') + id,
                     instance->secretsLocked});
    }
    return list;
}

} // namespace InstanceList

LoginFormModel::LoginFormModel(QObject *parent) : QObject(parent) {}

std::optional<QString> LoginFormModel::secretsNotice() const
{
    if (std::optional<QString> problem = AppInstanceSecrets::keyProblem())
        return problem;
    if (m_selectedInstance && m_selectedInstance->secretsLocked)
        return QStringLiteral("The stored secrets of this instance cannot be opened; type its password to sign in.");
    return std::nullopt;
}

void LoginFormModel::setInstanceValue(std::optional<qint64> id)
{
    m_selectedId = id;
    // A choice that matches no instance leaves none chosen, never the one chosen before.
    m_selectedInstance.reset();
    m_userName.clear();
    m_password.clear();
    m_passwordFromStore = false;
    // Hidden before a stored password goes in: once m_passwordFromStore is set,
    // togglePasswordHidden refuses to hide as well as to reveal.
    setPasswordHidden(true);
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded || loaded->isEmpty())
        return;
    for (const auto &instance : *loaded) {
        // Two absent ids compare equal, so a choice without an id matches an instance without one.
        // The loop does not stop at a match: among equal ids the last fills the fields.
        if (!instance || instance->id != id)
            continue;
        m_selectedInstance = instance;
        m_userName.setText(instance->userName.value_or(QString()));
        m_password.setText(instance->password.value_or(QString()));
        m_passwordFromStore = !m_password.text().isEmpty();
    }
    Q_EMIT changed();
}

bool LoginFormModel::userNamePasswordNotRequired() const
{
    // Decided by the id alone, even when no loaded instance matches it. An absent id is not equal
    // to 0.
    if (m_selectedId == 0)
        return true;
    if (!m_selectedInstance)
        return false;
    return LoginRoad::userNamePasswordNotRequired(*m_selectedInstance);
}

std::optional<QString> LoginFormModel::validateUserName(const QString &text)
{
    return text.isEmpty() ? std::optional<QString>(kEnterUserName) : std::nullopt;
}

std::optional<QString> LoginFormModel::validatePassword(const QString &text)
{
    return text.isEmpty() ? std::optional<QString>(kEnterPassword) : std::nullopt;
}

void LoginFormModel::togglePasswordHidden()
{
    if (!canRevealPassword())
        return;
    setPasswordHidden(!m_passwordHidden);
}

bool LoginFormModel::beginPasswordEdit()
{
    if (!m_passwordFromStore)
        return false;
    // Lowering the flag makes later calls answer false and leave the typed text alone; it also
    // lets the reveal toggle work again.
    m_passwordFromStore = false;
    m_password.clear();
    return true;
}

void LoginFormModel::setPasswordHidden(bool hidden)
{
    if (hidden == m_passwordHidden)
        return;
    m_passwordHidden = hidden;
    Q_EMIT passwordHiddenChanged(hidden);
}
