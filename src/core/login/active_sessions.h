#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class AppInstance;

// One row of the start screen's sessions list.
struct SessionRow {
    QString instanceCode;
    QString name;     // the instance's name, or "Instance 1" without one
    QString subtitle; // its description, or its code without one
    std::shared_ptr<AppInstance> instance;
};

// The logged-in sessions as the start screen lists them, and their removal.
namespace ActiveSessions {

inline const QString kActiveSessions = QStringLiteral("Active Sessions");
inline const QString kNoActiveSessions = QStringLiteral("No active sessions found");
inline const QString kRemoveSession = QStringLiteral("Remove session");

[[nodiscard]] QString heading();
// One row per user session, in the order the sessions began.
[[nodiscard]] QList<SessionRow> rows();

// Ends the session of an instance code: its row goes, the instance leaves the active sessions,
// and with it goes everything a later request could carry of it: the instance's token and OAuth client, the OAuth client registered for it,
// its stored JWT, its cached connector, and its kind's login header map (rebuilt from the session
// of the kind that remains, if any). The instance may then log in again.
void removeSession(const QString &instanceCode);

} // namespace ActiveSessions
