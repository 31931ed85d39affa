// The configuration export file and its import: a file decodes to a map that encodes and decodes
// to itself; an import of a file of the wrong shape writes nothing; an import accounts for every
// row of the file (added, duplicate or refused) and adds exactly the rows it says; and importing
// the same file again adds nothing. The import runs on a database in a fresh copy per input.
#include "fuzz_support.h"

#include "core/db/db_connection.h"
#include "core/login/config_export_file.h"
#include "core/login/config_import.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/secret_box.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace {

// The database the imports write to, put back to the initial database before each input.
class ScratchDatabase
{
public:
    ScratchDatabase()
    {
        fuzzing::ensureApplication();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_folder.path());
        const QByteArray initial = InitialDatabase::gzipped();
        db.setAssetLoader([initial](const QString &path) -> std::optional<QByteArray> {
            return path == AppAssets::kInitialDatabase ? std::optional(initial) : std::nullopt;
        });
        db.setOpenFailureLog([](const QString &text) { fuzzing::fail("the database opens", __FILE__, __LINE__, text); });
        AppInstanceSecrets::setKey(SecretBox::generateKey());
        // The local menus of the initial database would be read and compared on every import:
        // thousands of rows that only slow the fuzzing down. Duplicates are still met by the
        // second import of each input.
        db.database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        db.close();
        m_pristine = m_folder.filePath(QStringLiteral("pristine.db"));
        FUZZ_CHECK(QFile::copy(db.dbPath(), m_pristine));
    }

    void reset()
    {
        DbConnection &db = DbConnection::instance();
        db.close();
        QFile::remove(db.dbPath());
        FUZZ_CHECK(QFile::copy(m_pristine, db.dbPath()));
    }

private:
    QTemporaryDir m_folder;
    QString m_pristine;
};

std::map<std::string, qint64> rowCounts()
{
    std::map<std::string, qint64> counts;
    Database &db = DbConnection::instance().database();
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    for (const Value &row : tables.allRows()) {
        const std::string name = row["name"].get<std::string>();
        Statement count(db, "SELECT COUNT(*) AS n FROM \"" + name + "\"");
        counts[name] = count.allRows().front()["n"].get<qint64>();
    }
    return counts;
}

qint64 addedRows(const std::map<std::string, qint64> &before, const std::map<std::string, qint64> &after)
{
    qint64 added = 0;
    for (const auto &[table, count] : after) {
        const auto it = before.find(table);
        added += count - (it == before.end() ? 0 : it->second);
    }
    return added;
}

// Rows under accepted class names: what an import must account for.
qint64 rowsToImport(const Value &map)
{
    qint64 rows = 0;
    for (const auto &[key, entry] : map.items()) {
        if (!ConfigImport::acceptedClassNames().contains(QString::fromStdString(key)))
            continue;
        if (const Value *items = value::find(entry, "items"); items && items->is_array())
            rows += static_cast<qint64>(items->size());
    }
    return rows;
}

std::optional<ConfigImportReport> imported(const Value &map)
{
    try {
        return fuzzing::runToEnd(ConfigImport::importMap(map));
    } catch (const ConfigImportError &e) {
        FUZZ_CHECK(!e.text().isEmpty());
        return std::nullopt;
    } catch (const std::exception &e) {
        fuzzing::fail("an import fails only for the file's shape", __FILE__, __LINE__, QString::fromUtf8(e.what()));
    }
}

void checkImport(const Value &map)
{
    static ScratchDatabase scratch;
    scratch.reset();

    const auto before = rowCounts();
    const std::optional<ConfigImportReport> report = imported(map);
    const auto after = rowCounts();
    if (!report) {
        FUZZ_CHECK(addedRows(before, after) == 0, QStringLiteral("a refused file wrote rows"));
        return;
    }
    // All or nothing: a file that was taken had every row either added or already stored.
    FUZZ_CHECK(report->added + report->duplicates == rowsToImport(map),
               QStringLiteral("%1 added, %2 duplicates of %3 rows")
                   .arg(report->added).arg(report->duplicates).arg(rowsToImport(map)));
    FUZZ_CHECK(addedRows(before, after) == report->added,
               QStringLiteral("%1 rows written, %2 reported").arg(addedRows(before, after)).arg(report->added));

    const std::optional<ConfigImportReport> again = imported(map);
    FUZZ_CHECK(again && again->added == 0, QStringLiteral("a second import added %1 rows").arg(again ? again->added : -1));
}

void checkFile(const Value &map)
{
    const Value back = ConfigExportFile::decode(ConfigExportFile::encode(map));
    FUZZ_CHECK(back == map, value::dump(map).left(300));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    const std::uint8_t mode = input.byte();
    std::optional<Value> map;
    if (mode % 4 == 3) {
        // Any file text: decoded to a map, or refused with the reason.
        try {
            map = ConfigExportFile::decode(input.rest());
        } catch (const ConfigImportError &e) {
            FUZZ_CHECK(!e.text().isEmpty());
            return 0;
        }
        FUZZ_CHECK(map->is_object());
    } else {
        map = value::parse(input.rest());
        if (!map)
            return 0;
    }
    if (map->is_object())
        checkFile(*map);
    checkImport(*map);
    return 0;
}
