#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// Copying the stored settings (the preferences store) into the process-wide state.
namespace session {

// Copies every known key that the store holds, one by one; a value that cannot be read as
// expected is skipped and the next key is read. Answers the path synchronisation status.
bool getSetPreferences(const QSettings &prefs);

// Changes made on the search form: "searchResultDisplayType" sets the default display type,
// "PerPage" the page size (a value that is not an integer is ignored); other keys are ignored.
void setGlobalStateValues(const QString &key, const QString &value);

} // namespace session

namespace StoredSettings {

// An integer held by a stored value (a whole number, or a text of one); absent otherwise.
[[nodiscard]] std::optional<qint64> integerOf(const QVariant &stored);
// Read as a bool: a stored bool unchanged, the number 1 and the texts "true" and "1" as true,
// anything else false. Switches are stored as booleans; older stores hold the other forms.
[[nodiscard]] bool boolOf(const QVariant &stored);
// Text of a stored text value; absent for any other kind of value.
[[nodiscard]] std::optional<QString> textOf(const QVariant &stored);

} // namespace StoredSettings
