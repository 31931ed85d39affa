#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class CredentialStore;

// Keeps the instance password, OAuth client secret and API key (login_key) out of app_instance
// rows in the clear.
// Every write of an app_instance row through the connection passes protectRow (installed into
// DbConnection); the record reader (AppInstance::fromMap) restores the clear values with reveal.
//
// The key is loaded once at start (SecretKeyStore) and held for the run. Without a key, a
// write that carries a clear secret and a read of a protected one fail with SecretError rather
// than storing or handing out the wrong thing.
namespace AppInstanceSecrets {

// Finds or makes the key (credential store, else an owner-only file in dataFolder) and holds it.
// Run once at start, before instances are read or written. A null store means the platform's
// credential store. Throws SecretError when a stored key is damaged.
[[nodiscard]] QCoro::Task<void> loadKey(QString dataFolder, std::shared_ptr<CredentialStore> store = {});

// Where ensureKey finds the key. The app sets it at start; tests that never set it keep their
// own key handling (setKey) and never touch the user's credential store or folders. An empty
// folder removes the location.
void setKeyLocation(QString dataFolder, std::shared_ptr<CredentialStore> store = {});
// Loads the key once from the location set, before the first read or write of instances;
// callers arriving while it loads wait for it. Does nothing without a location or with a key.
// A failure is logged: reads and writes of protected values then fail with SecretError.
[[nodiscard]] QCoro::Task<void> ensureKey();
// Why the last ensureKey found no key ("key missing: ...", a store that did not answer, a
// damaged key file); absent once a key is loaded. The start-up shows it to the user.
[[nodiscard]] std::optional<QString> keyProblem();

void setKey(const QByteArray &key);
void clearKey();
[[nodiscard]] bool hasKey();

// Makes every insert and update of the local database pass protectRow, and has the database refuse
// a clear value in the secret columns. registerRecordClasses does it as the app is composed.
void installRowProtector();
// Protects the secret columns (AppInstance::secretColumnNames) of a row written to `table` (only
// app_instance). Values that open with the key, empty and null values are left as they are.
void protectRow(const QString &table, Value &row);
// The clear text of a stored value; a legacy clear value comes back unchanged.
[[nodiscard]] std::optional<QString> reveal(const std::optional<QString> &stored);

} // namespace AppInstanceSecrets
