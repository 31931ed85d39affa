#pragma once

#include "core/foundation/enums.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

// Copying the stored settings (the preferences store) into the process-wide state.
namespace session {

// Copies every known key that the store holds, one by one; a value that cannot be read as
// expected is skipped and the next key is read. Answers the path synchronisation status.
bool getSetPreferences(const QSettings &prefs);

// Changes made on the search form: "searchResultDisplayType" sets the default display type,
// "PerPage" the page size of searches; other keys are ignored. A "PerPage" value that is not a
// whole number above 0 throws std::invalid_argument and changes nothing.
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

// How a typed text is stored, by the kind of field it was typed into: a switch or check box as a
// boolean, a number as a whole or real number (a text that is neither stays a text), anything
// else (and an absent kind) as the text itself. Blanks only are no value: the key is removed (an
// invalid QVariant).
[[nodiscard]] QVariant storedValue(std::optional<InputType> kind, const QString &text);

// A text a form saves into the store: its key, the kind of field it was typed into, and the text
// (absent: the key is removed).
struct TypedText {
    QString key;
    std::optional<InputType> kind;
    std::optional<QString> text;
};

// The one writer of typed texts: stores each under its key by storedValue, in order, and writes
// the store out. Throws std::runtime_error naming the file when the store cannot be written, and
// std::invalid_argument, having written nothing, when a number setting holds no number.
void write(QSettings &prefs, const QList<TypedText> &texts);

} // namespace StoredSettings
