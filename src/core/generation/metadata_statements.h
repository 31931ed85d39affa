#pragma once

#include "core/db/database.h"
#include "core/metadata/menu_path.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Writes generated menu paths and their form fields as multi-row inserts of at most 500 rows,
// every value bound. The caller holds the transaction: a refused batch throws, and rolling back
// leaves none of the run's rows.
namespace MetadataStatements {

inline constexpr int kBatchRows = 500;

struct Batch {
    QString sql;
    SqlParams params;
};

// The columns written, in order: menu_path without its id (50), menu_form_field without its id (43).
[[nodiscard]] const QStringList &menuPathColumns();
[[nodiscard]] const QStringList &formFieldColumns();

// The insert of one batch of fields. Missing values are stored as the text "null", field flags as
// "true"/"false", the input kind in its qualified form and select maps as JSON objects.
[[nodiscard]] Batch formFieldInsert(const MenuPath::FieldList &fields);
// The map as JSON text; "{}" for an absent or empty map. (The loose "{a: A, b: B}" form is not
// written: its reader keeps the blanks after ":" and ",", so keys and values would come back
// changed.)
[[nodiscard]] QString mapText(const std::shared_ptr<Value> &map);

struct Written {
    int paths = 0;
    int fields = 0;
    int pathStatements = 0;
    int fieldStatements = 0;
    // The field rows as written (each linked to its path's id; the same objects as the paths'
    // own lists), in the order they were inserted;
    // every field stored before them has an id of at most `fieldIdsBefore`. `firstFieldId` is the
    // id of the first of them when their ids are known to run on one by one from it (absent when
    // that cannot be told: a reader then reads the rows back).
    MenuPath::FieldList writtenFields;
    qint64 fieldIdsBefore = 0;
    std::optional<qint64> firstFieldId;
};

// The field as reading back the row written for `written` (under the id `id`) gives it
// (MenuFormField::fromMap of the stored row): absent texts read as "null", absent flags as false,
// an absent sequence as 1000, the input kind as its stored text reads, select maps parsed anew,
// the control field from its stored text, nothing of the run-time members.
[[nodiscard]] MenuFormField storedForm(const MenuFormField &written, qint64 id);

// Inserts the paths, reads the application's rows back to learn their ids, links each path's
// fields (copies) to the id of its row (the last row of the same code, address and application)
// and inserts them. Each found path's own field list becomes its stored copies. Throws DbError
// when a batch is refused. `progress` is told the rows written so far.
Written insertMenuPaths(Database &db, const MenuPath::PathList &paths, const QString &applicationCode,
                        const std::function<void(int written, int total)> &progress = {});

// insertMenuPaths one statement at a time, for a run that gives the event loop a turn in between
// (inside its transaction): next() writes one batch, or reads the paths' ids back, and answers
// false once everything is written; take() then answers what insertMenuPaths answers. The
// paths' field lists become their stored copies as insertMenuPaths makes them.
class MenuPathWrite
{
public:
    MenuPathWrite(Database &db, const MenuPath::PathList &paths, QString applicationCode,
                  std::function<void(int written, int total)> progress = {});
    ~MenuPathWrite();
    MenuPathWrite(const MenuPathWrite &) = delete;
    MenuPathWrite &operator=(const MenuPathWrite &) = delete;

    bool next();
    [[nodiscard]] Written take();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace MetadataStatements
