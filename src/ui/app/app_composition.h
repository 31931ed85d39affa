#pragma once

#include <QString>

#include <memory>

class CredentialStore;

// The one place where the running app is put together: every service, screen maker and page the
// app reaches is installed here, in the order the later ones need. `main` calls it before the
// window opens; the composition test calls it too, so a service that is built but not installed
// fails the tests instead of the user's road.
namespace AppComposition {

// Installs everything. `dataFolder` holds the secrets key and the redirect server's
// certificate; their passwords go to `store` (the platform's credential store when none).
// Calling it again replaces each service by an equal one.
void install(const QString &dataFolder, std::shared_ptr<CredentialStore> store = {});

} // namespace AppComposition
