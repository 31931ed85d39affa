/*
 * Holds the one session state of the process and answers questions about it: new ids, the local
 * default instance and the instance behind an active session. The static functions all go through
 * instance(), which creates the state on demand, while reset() swaps in a new one. That also drops
 * the id high-water mark and the cached local instance.
 */
#include "core/session/session_state.h"

#include "core/metadata/app_instance.h"

#include <QDateTime>

namespace {

// Ids remembered before the list is started afresh.
constexpr qsizetype kRememberedIds = 1000;

std::unique_ptr<SessionState> &currentSessionState()
{
    static std::unique_ptr<SessionState> sessions;
    return sessions;
}

} // namespace

SessionState &SessionState::instance()
{
    if (!currentSessionState())
        currentSessionState() = std::make_unique<SessionState>();
    return *currentSessionState();
}

void SessionState::reset()
{
    // Destroys the previous state, so a reference taken from instance() before this call must not
    // be used afterwards.
    currentSessionState() = std::make_unique<SessionState>();
}

qint64 SessionState::getNextUniqueId(std::optional<qint64> startingUniqueId)
{
    SessionState &s = instance();
    qint64 candidate = 0;
    // An explicit start wins over the remembered ids, but only as a proposal: with 500 as the last
    // id, a start of 100 proposes 101 and the check below raises it to 501.
    if (startingUniqueId)
        candidate = *startingUniqueId + 1;
    else if (!s.qvUniqueIds.isEmpty())
        candidate = s.qvUniqueIds.last() + 1;
    else if (s.lastUniqueId)
        candidate = *s.lastUniqueId + 1;
    else
        candidate = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The remembered list forgets old ids; the high-water mark does not, so an id handed out
    // before the list was emptied is never handed out again.
    if (s.lastUniqueId && candidate <= *s.lastUniqueId)
        candidate = *s.lastUniqueId + 1;
    while (s.qvUniqueIds.contains(candidate))
        ++candidate;
    // The list grows to 1001 ids; the next call empties it and leaves only its own candidate.
    if (s.qvUniqueIds.size() > kRememberedIds)
        s.qvUniqueIds.clear();
    s.qvUniqueIds.append(candidate);
    s.lastUniqueId = candidate;
    return candidate;
}

std::shared_ptr<AppInstance> SessionState::defaultLocalInstance()
{
    SessionState &s = instance();
    if (!s.defaultLocalInstanceValue) {
        s.defaultLocalInstanceValue =
            std::make_shared<AppInstance>(999, EntityType::local, QStringLiteral("Local"), QStringLiteral("local"),
                                          std::nullopt, std::nullopt, AuthorizationType::basic, std::nullopt);
    }
    return s.defaultLocalInstanceValue;
}

std::shared_ptr<AppInstance> SessionState::getAppInstance(std::optional<EntityType> entityType,
                                                          const std::optional<QString> &instanceCode)
{
    const SessionState &s = instance();
    if (instanceCode && !s.activeSessions.isEmpty()) {
        // Codes are not unique, so the first match in list order is the answer.
        for (const auto &instance : s.activeSessions) {
            if (instance && instance->instanceCode == instanceCode)
                return instance;
        }
        return nullptr;
    }
    if (entityType && !s.activeSessions.isEmpty()) {
        const auto it = s.activeSessionsMap.find(entityType);
        if (it != s.activeSessionsMap.end())
            return it->second.instance;
    }
    return nullptr;
}
