#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// What an import did, for the person who ran it.
struct ConfigImportReport {
    int added = 0;
    int duplicates = 0;  // rows equal to one already stored; not added again
    std::vector<std::pair<QString, int>> addedPerClass;  // class -> rows added, classes with none left out
    // Codes of the menu paths added while a stored menu path already held the code: each now
    // names two menus (the stored one is kept, the file's one added beside it).
    QStringList menuCodesInUse;
    QStringList skippedKeys;  // keys of the file that name no importable class
    QStringList warnings;     // one line per kind of problem, ready to show
};

// An export that does not have the shape of a configuration export file, or holds a row the local
// database refuses; nothing was written.
class ConfigImportError : public std::runtime_error
{
public:
    explicit ConfigImportError(const QString &why)
        : std::runtime_error(why.toStdString())
    {
    }
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

// Adds the rows of a configuration export file, {class name: {"items": [row, ...]}}, to the local
// tables of the accepted record classes, each row as a new record with a new id.
//
// Rows that refer to other rows by id (a form field's menu_path_id, a tab line's tab_header_id,
// ...) are pointed at the new ids of the rows they referred to in the exporting database. A row
// that refers to a row not in the file is not imported, and the report says how many: the
// exporter's id would otherwise name whatever unrelated row has that id here. A row equal to one already stored
// (apart from its id, tracking columns and credentials) is not added again, so importing the
// same file twice adds nothing the second time and says so. Instance passwords and secrets are
// stored through the connection's secret protection, never in the clear.
//
// The shape of the whole file is checked before anything is written; then all rows go in one
// transaction, all or nothing: a row the database refuses rolls the whole import back and
// throws ConfigImportError with the reason. The rows are written in slices of a long write
// (core/db/long_write.h) that give the event loop a turn in between, so the window keeps
// answering; writes from elsewhere are refused meanwhile. DbError when another long write holds
// the database, or the database was closed before the import ended (nothing of it is kept then).
// UI thread only.
namespace ConfigImport {

// The record class names an import accepts (compared exactly, letter case included).
[[nodiscard]] const QStringList &acceptedClassNames();

// Called inside the import's transaction after each class's rows are written: the class name,
// the classes written so far and their number. The window repaints between the slices.
using Progress = std::function<void(const QString &className, int done, int total)>;

// Throws ConfigImportError when the map does not have the shape above or a row is refused.
[[nodiscard]] QCoro::Task<ConfigImportReport> importMap(Value map, Progress progress = {});

// The codes of the file's menu paths that an import would add beside a stored menu path of the
// same code (a row equal to the stored one is not added, so it is not among them); in file
// order, each once. Reads the local database, writes nothing.
[[nodiscard]] QStringList menuCodesAddedBeside(const Value &map);

} // namespace ConfigImport
