#pragma once

#include "core/foundation/value.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Keeps the instance password and OAuth client secret out of app_instance rows in the clear.
// Every write of an app_instance row through the connection passes protectRow; the record
// reader (AppInstance::fromMap) restores the clear values with reveal.
//
// The key is loaded once at start (SecretKeyStore) and held for the run. Without a key, a
// write that carries a clear secret and a read of a protected one fail with SecretError rather
// than storing or handing out the wrong thing.
namespace AppInstanceSecrets {

void setKey(const QByteArray &key);
void clearKey();
[[nodiscard]] bool hasKey();

// Protects the password and secret columns of a row written to `table` (only app_instance).
// Values already protected, empty and null values are left as they are.
void protectRow(const QString &table, Value &row);
// The clear text of a stored value; a legacy clear value comes back unchanged.
[[nodiscard]] std::optional<QString> reveal(const std::optional<QString> &stored);

} // namespace AppInstanceSecrets
