#pragma once

#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"

#include <QString>

#include <memory>
#include <optional>

// An instance as the login reads it (id 41, code "ERP1", base API "11.13.18.05") on a host and
// an optional port held apart from the host name.
inline std::shared_ptr<AppInstance> sessionInstance(const QString &host, std::optional<int> port = std::nullopt)
{
    auto made = std::make_shared<AppInstance>();
    made->id = 41;
    made->instanceCode = QStringLiteral("ERP1");
    made->hostName = host;
    made->hostPort = port;
    made->baseApi = QStringLiteral("11.13.18.05");
    return made;
}

// Makes the instance's session the active one of its kind, as a login does. The default
// credentials carry spaces, which the login header maps must keep as typed.
inline void startSession(EntityType type, std::shared_ptr<AppInstance> instance,
                         const QString &user = QStringLiteral(" ann "), const QString &password = QStringLiteral("s3cret "))
{
    SessionState::instance().activeSessionsMap[type] = {user, password, std::move(instance)};
}
