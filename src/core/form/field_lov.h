#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/shell/dialog_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class AppInstance;
class FormHeader;
class MenuFormField;

// The list of values of a deferred-select field: where its look-up goes, and what a chosen row
// does to the field and to the other fields of its record.
namespace FieldLov {

// The directive list of a field ("|"-separated names and keywords).
struct Directives {
    QStringList entries;
    bool onlyCurrentField = false; // "QV_ONLY_CURRENT_FIELD"
    bool addAll = false;           // "QV_ADD_ALL"
    [[nodiscard]] static Directives parse(const std::optional<QString> &text);
};

// "vv" and the name with its first letter in upper case (itemNumber -> vvItemNumber).
[[nodiscard]] QString aliasOf(const QString &name);
// The name without "vv", first letter in lower case; a name without "vv" is its own plain form.
[[nodiscard]] QString plainOf(const QString &name);

// The names a chosen row fills: every column of the row with "QV_ADD_ALL", then, for each
// directive of two characters or more, its alias and its plain form.
[[nodiscard]] QStringList namesFor(const Directives &directives, const Value &row);

// What the picker answered, as the field sees it.
struct Choice {
    std::optional<Value> row; // the chosen row (a map), when there is one
    QString value;            // the row's code column as text, else empty
    bool cancelled = false;
};
[[nodiscard]] Choice choiceOf(const LovPick &pick, const MenuFormField &field);
[[nodiscard]] Choice choiceOf(const LovChoice &suggestion, const MenuFormField &field);

// The text the field takes for a choice: the code column's value, else (the row has no code
// column) the row's value under the first directive.
[[nodiscard]] std::optional<QString> fieldTextFor(const Choice &choice, const MenuFormField &field);

// Applies a chosen row to the other fields of the record: "QV_REMOVE_ALL" among the names first
// empties every field that is neither a primary nor a foreign key (and asks for a form refresh);
// fields of the definition missing from the record's list are copied in; then every field
// matched by name (or by its own code column name) takes the row's value under the plain name,
// the alias, or the field's mapped source column (mappings, when the field has any, decide alone
// which fields are filled). A primary key or a field marked not copied is never filled. The
// record's values and flat changed values follow, unless they are a list under "items".
void applyRowToRecord(const MenuFormField &lovField, FormHeader &record, const Value &row, const QStringList &names);

// The look-up path with the record's values in its placeholders. The values come from a
// temporary map: the record's values with its parent copy's values where the record has none;
// the record itself is not changed. Values are escaped and percent-encoded per dialect; a value
// the query cannot carry (";" in an Oracle query) throws net::UnsafeQueryValue.
[[nodiscard]] QString lookUpPath(const QString &path, const FormHeader *record, std::optional<EntityType> kind);

// The look-up path of a search condition field: each placeholder standing as a condition's value
// takes the value of the first line of the open forms whose other condition values match it
// (empty when none matches), escaped and encoded as lookUpPath does.
[[nodiscard]] QString searchConditionPath(const QString &path);

// The instance of the look-up: none for local; the caller's; else the last loaded instance of
// the field's application; else the session's instance of the kind.
[[nodiscard]] std::shared_ptr<AppInstance> lookUpInstance(std::optional<EntityType> kind,
                                                          std::shared_ptr<AppInstance> given,
                                                          const MenuFormField *field);

// The picker's column captions: the directive text and the code column, in capital words.
[[nodiscard]] QList<std::pair<QString, QString>> columnLabels(const MenuFormField &field);

// The rows of the look-up entity whose code column is like the typed text, with their display
// texts, through the installed field look-up. A field without a code column finds nothing.
QCoro::Task<LovValueMap> suggestions(std::shared_ptr<MenuFormField> field, std::optional<EntityType> kind,
                                     std::shared_ptr<AppInstance> instance, QString searchPath, QString typed);

// The suggestion a type-ahead input applies when the user leaves it after typing: the only one,
// or the one whose code equals the typed text; none otherwise.
[[nodiscard]] std::optional<std::size_t> suggestionOnLeave(const LovValueMap &suggestions, const QString &typed,
                                                           const MenuFormField &field);

} // namespace FieldLov
