/*
 * Decides whether a page may open: a short fixed list of pages needs a session, and one counts as
 * open when either of two collections in SessionState has an entry.
 */
#include "core/shell/session_pages.h"

#include "core/session/session_state.h"
#include "core/shell/shell_services.h"

namespace SessionPages {

bool anySessionOpen()
{
    const SessionState &session = SessionState::instance();
    return !session.userSessionMap.empty() || !session.activeSessions.isEmpty();
}

bool needsSession(const QString &page)
{
    // A name outside this list, even an unknown one, counts as needing no session.
    return page == PageNames::posScreen || page == PageNames::customizationList || page == PageNames::appConfig;
}

bool mayOpen(const QString &page)
{
    return !needsSession(page) || anySessionOpen();
}

} // namespace SessionPages
