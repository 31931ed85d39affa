#pragma once

#include <QString>

// The screens that work for a signed-in session: the point of sale (its catalogue is read from
// the ERP instance, its orders are taken at the counter of whoever signed in), the configuration
// screen and the settings. Once the last session has ended none of them opens, and none saves.
// Everything else of the side drawer (the home page, the instances, the applications, the local
// lists, the guide, the About box) stays open to a user who is not signed in: it is how one gets
// to sign in.
namespace SessionPages {

inline const QString kSignInFirst = QStringLiteral("Sign in to an instance first: this screen works for a signed-in session.");
inline const QString kNotSavedSignedOut =
    QStringLiteral("Nobody is signed in, so nothing was saved. Sign in to an instance and save again.");

// Whether a session is open: a signed-in user session, or an active sign-in (OAuth sign-ins
// have no row in the sessions list).
[[nodiscard]] bool anySessionOpen();
// Whether the page by that name works for a session.
[[nodiscard]] bool needsSession(const QString &page);
// Whether the page may open now.
[[nodiscard]] bool mayOpen(const QString &page);

} // namespace SessionPages
