/*
 * Turns database rows into standard configuration files. write() reads an application's rows, lays
 * each out as a tuple in column order and encodes the two tables separately.
 * sampleApplicationFiles() runs the same path on a temporary database filled with the sample
 * menus.
 */
#include "core/login/standard_config_writer.h"

#include "core/db/database.h"
#include "core/db/db_error.h"
#include "core/db/local_schema.h"
#include "core/login/home_screen_service.h"
#include "core/login/standard_config_file.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_path_repository.h"

#include <QTemporaryDir>

namespace StandardConfigWriter {
namespace {

using StandardConfigFile::Table;

// JSON null becomes an absent value, written as NULL. Other non-strings become their JSON text, so
// the number 5 ends up in the tuple as '5'.
std::optional<std::string> tupleValue(const Value &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return value.get<std::string>();
    return value.dump();
}

// The rows as tuples in the file's column order (control_field twice for fields).
std::vector<std::string> tuplesOf(Table table, const std::vector<Value> &rows)
{
    std::vector<std::string> tuples;
    const auto &columns = StandardConfigFile::tupleColumns(table);
    for (const Value &row : rows) {
        std::vector<std::optional<std::string>> values;
        values.reserve(columns.size());
        for (const std::string_view column : columns) {
            // A column missing from the row becomes NULL, which keeps the later values in
            // position.
            const auto found = row.find(std::string(column));
            values.push_back(found == row.end() ? std::nullopt : tupleValue(*found));
        }
        tuples.push_back(StandardConfigFile::tupleText(values));
    }
    return tuples;
}

} // namespace

Files write(Database &db, const QString &applicationCode)
{
    // Each Content has one list set, so each file carries just its own key.
    StandardConfigFile::Content paths;
    paths.menuPaths = tuplesOf(Table::MenuPath, MenuPathRepository::applicationPathRows(db, applicationCode));
    StandardConfigFile::Content fields;
    fields.formFields = tuplesOf(Table::MenuFormField, MenuPathRepository::applicationFieldRows(db, applicationCode));
    return {StandardConfigFile::encode(paths), StandardConfigFile::encode(fields)};
}

std::map<QString, QByteArray> sampleApplicationFiles()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DbError(QStringLiteral("cannot create a temporary folder"));
    // Declared after dir, so the database is destroyed before the folder is removed.
    Database db = Database::open(dir.filePath(QStringLiteral("sample.db")), true);
    for (const TableSchema &table : LocalSchema::tables())
        db.exec(table.createSql.toStdString());
    InitialDatabase::writeSampleMenus(db);
    Files files = write(db, QString::fromLatin1(InitialDatabase::kSampleApplicationCode));
    const std::vector<StandardConfigFileRef> set = HomeScreenService::standardSet(ApplicationType::Local);
    // The paths are matched by position, menus first and fields second, so the count must be
    // exactly two.
    if (set.size() != 2)
        throw DbError(QStringLiteral("the sample application's standard set is not one file of menus and one of fields"));
    return {{set[0].path, std::move(files.menuPaths)}, {set[1].path, std::move(files.formFields)}};
}

} // namespace StandardConfigWriter
