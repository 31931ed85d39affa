#include "core/login/config_import.h"

#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/db/local_schema.h"
#include "core/db/long_write.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/chart_definition.h"
#include "core/metadata/secret_box.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>

Q_LOGGING_CATEGORY(lcConfigImport, "pontum.login.import")

namespace ConfigImport {

namespace {

// Columns that hold the id of a row of another table.
struct Reference {
    const char *table;
    const char *column;
    const char *target;
};
const Reference kReferences[] = {
    {"menu_form_field", "menu_path_id", "menu_path"},
    {"menu_form_field_v", "menu_path_id", "menu_path"},
    {"user_favourite", "path_id", "menu_path"},
    {"saved_search_result", "menu_path_id", "menu_path"},
    {"saved_search_result", "app_instance_id", "app_instance"},
    {"module_group_assignment", "module_group_id", "module_group"},
    {"tab_line", "tab_header_id", "tab_header"},
    {"chart_field", "chart_definition_id", "chart_header"},
    {"report_line", "report_header_id", "report_header"},
    {"biz_test_case", "instance_id", "app_instance"},
    {"biz_test_case", "path_id", "menu_path"},
    {"biz_test_param", "biz_test_case_id", "biz_test_case"},
    {"biz_test_header", "biz_test_case_id", "biz_test_case"},
    {"biz_test_validation", "biz_test_case_id", "biz_test_case"},
};

const QStringList kAcceptedClassNames = {
    QStringLiteral("AppInstance"), QStringLiteral("MenuPath"), QStringLiteral("ModuleGroup"),
    QStringLiteral("TabHeader"), QStringLiteral("ChartHeader"), QStringLiteral("ReportHeader"),
    QStringLiteral("BizTestCase"), QStringLiteral("ChartDefinition"), QStringLiteral("UserFavourite"),
    QStringLiteral("RestType"), QStringLiteral("MenuFormFieldV"), QStringLiteral("DashboardTab"),
    QStringLiteral("UserDashboard"), QStringLiteral("SavedSearchResult"), QStringLiteral("NavigationGroup"),
    QStringLiteral("ZandoroApplication"), QStringLiteral("ReportLine"), QStringLiteral("PrintTemplate"),
    QStringLiteral("ChartField"), QStringLiteral("ModuleGroupAssignment"), QStringLiteral("Module"),
    QStringLiteral("MessageBox"), QStringLiteral("TabLine"), QStringLiteral("AppDefault"),
    QStringLiteral("MenuFormField"), QStringLiteral("BizTestParam"), QStringLiteral("BizTestHeader"),
    QStringLiteral("BizTestValidation"), QStringLiteral("BizTestScenario"), QStringLiteral("PosProduct"),
};

const std::unordered_set<std::string> kTrackingColumns = {"created_by", "creation_date", "last_updated_by",
                                                          "last_update_date"};

// Tables are filled in rounds so that the rows a row refers to are in before it: first those that
// others refer to and that refer to nothing, then those that are both, then the rest.
int fillRound(const QString &table)
{
    bool referredTo = false;
    bool refers = false;
    for (const Reference &ref : kReferences) {
        referredTo = referredTo || table == QLatin1String(ref.target);
        refers = refers || table == QLatin1String(ref.table);
    }
    if (referredTo)
        return refers ? 1 : 0;
    return 2;
}

// Appends the text a value is stored as, for comparing a row of the file with a stored row: the
// table's column affinity turns "1" and 1 into the same stored value.
void appendComparable(std::string &key, const Value &value)
{
    switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        key += '\x1e';
        return;
    case Value::value_t::string:
        key += value.get_ref<const std::string &>();
        return;
    case Value::value_t::boolean:
        key += value.get<bool>() ? '1' : '0';
        return;
    case Value::value_t::number_integer:
        key += std::to_string(value.get<qint64>());
        return;
    case Value::value_t::number_unsigned:
        key += std::to_string(value.get<quint64>());
        return;
    case Value::value_t::number_float:
        key += value::toQString(value).toStdString();
        return;
    case Value::value_t::object:
    case Value::value_t::array:
    case Value::value_t::binary:
        key += value.dump();
        return;
    }
}

// A stored cell appended as appendComparable() appends the value Statement::column() reads, without
// making that value (a real, rare in these tables, still goes through it: its text is Value's).
// Answers whether the cell is NULL.
bool appendStoredCell(std::string &key, sqlite3_value *cell)
{
    switch (sqlite3_value_type(cell)) {
    case SQLITE_NULL:
        key += '\x1e';
        return true;
    case SQLITE_INTEGER: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<qint64>(sqlite3_value_int64(cell))).ptr;
        key.append(digits, end);
        return false;
    }
    case SQLITE_FLOAT:
        appendComparable(key, Value(sqlite3_value_double(cell)));
        return false;
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        key.append(text ? text : "", size_t(sqlite3_value_bytes(cell)));
        return false;
    }
    }
}

std::string asciiLower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// The members of a row in order, by index (an ordered map's operator[] takes a key).
using Cells = Value::object_t::Container;

// Ids from the exporting database to ids here, per table.
using IdMap = std::unordered_map<qint64, qint64>;

class TableImport
{
public:
    TableImport(const TableSchema &schema, std::map<QString, IdMap> &ids)
        : m_schema(schema)
        , m_ids(ids)
    {
        for (const ColumnDefinition &column : schema.columns) {
            const std::string name = column.name.toStdString();
            m_columnSpelling.emplace(asciiLower(name), name);
            m_columnNames.insert(name);
            if (name == "id" || kTrackingColumns.count(name) || isSecret(name))
                continue;
            if (name == "path_code")
                m_pathCodeAt = m_compared.size();
            m_compared.push_back(name);
        }
        for (const Reference &ref : kReferences) {
            if (schema.tableName == QLatin1String(ref.table))
                m_references.push_back({&ref, &m_ids[QString::fromLatin1(ref.target)]});
        }
    }

    // Remembers the next page of at most `limit` rows stored before this import (rowid order,
    // after `afterRowId`, which moves on); false once none is left. Rows of the same file are
    // not among them: a file may hold two equal rows on purpose, so every page is read before
    // the first row of the file is written.
    bool rememberStoredRows(Database &db, qint64 &afterRowId, int limit)
    {
        // Only the columns a row is compared by, in their order, after the rowid and the id: the
        // key is built cell by cell as the statement hands them, without looking a column up.
        if (m_pageSql.empty()) {
            QString columns = QStringLiteral("rowid AS pontum_rowid");
            columns += m_columnNames.count("id") ? QStringLiteral(", \"id\"") : QStringLiteral(", NULL");
            for (const std::string &column : m_compared)
                columns += QStringLiteral(", ") + quoteIdentifier(QString::fromStdString(column));
            m_pageSql = (QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ")
                         + DbConnection::instance().schema().quotedTable(db, m_schema.tableName)
                         + QStringLiteral(" WHERE rowid > ?1 ORDER BY rowid LIMIT ?2"))
                            .toStdString();
        }
        // Every stored row is read: its cells go straight into its key, since a row map of values
        // made for each only to be turned into text again took most of a second import's time.
        Statement page(db, m_pageSql);
        page.bindInt64(1, afterRowId).bindInt64(2, limit);
        const bool paths = m_schema.tableName == QLatin1String("menu_path");
        const int compared = int(m_compared.size());
        int read = 0;
        std::string key;
        while (page.step()) {
            ++read;
            afterRowId = page.column(0).get<qint64>(); // a rowid is an integer
            key.clear();
            for (int i = 0; i < compared; ++i) {
                const size_t start = key.size();
                const bool null = appendStoredCell(key, page.cell(i + 2));
                if (paths && size_t(i) == m_pathCodeAt && !null && key.size() > start)
                    m_storedCodes.insert(QString::fromUtf8(key.data() + start, qsizetype(key.size() - start)));
                key += '\x1f';
            }
            // A stored id is an integer, or a text of one (the column's affinity keeps it so).
            if (const std::optional<qint64> id = CommonUtils::getInt(page.column(1)))
                m_stored.emplace(kept(key), *id);
        }
        return read == limit;
    }

    // Room for the keys of about as many stored rows as the file holds (a second import of the
    // same file finds that many), made once instead of growing the table row by row.
    void expectStoredRows(size_t count) { m_stored.reserve(count); }

    // Every stored row at once (nothing is written meanwhile).
    void rememberAllStoredRows(Database &db)
    {
        qint64 after = std::numeric_limits<qint64>::min();
        while (rememberStoredRows(db, after, 100000)) {
        }
    }

    // Takes the rows from `begin` to `end` over: each is changed on its way into the table.
    void import(Value &rows, size_t begin, size_t end, ConfigImportReport &report, int &danglingReferences,
                int &unreadableSecrets)
    {
        IdMap &ownIds = m_ids[m_schema.tableName];
        if (begin == 0)
            ownIds.reserve(ownIds.size() + rows.size());
        for (size_t at = begin; at < end; ++at) {
            Value &source = rows[at];
            Value row = withColumnSpelling(std::move(source));
            const std::optional<qint64> oldId = row.contains("id") ? CommonUtils::getInt(row["id"]) : std::nullopt;
            row.erase("id");
            // An id the file does not hold means a row of the exporting database; here the same id
            // names an unrelated row (another application's menu path), so the row is refused.
            if (!remapReferences(row)) {
                ++danglingReferences;
                continue;
            }
            if (m_schema.className == QLatin1String("ChartDefinition"))
                ChartDefinitionRepository::applyDefaults(row);
            if (m_schema.className == QLatin1String("AppInstance"))
                unreadableSecrets += dropUnreadableSecrets(row);

            // Nothing was stored before: no row can equal a stored one.
            if (const auto stored = m_stored.empty() ? m_stored.end() : m_stored.find(fingerprint(row)); stored != m_stored.end()) {
                ++report.duplicates;
                if (oldId)
                    ownIds[*oldId] = stored->second;
                continue;
            }
            DbRepository::updateTrackingFields(row, true);
            qint64 newId = 0;
            try {
                newId = DbConnection::instance().insertObject(m_schema.tableName, row);
            } catch (const std::exception &e) {
                // One refused row ends the whole import: the rows that point at it would otherwise
                // keep the exporter's id and attach to an unrelated row here. Thrown inside the
                // transaction, which rolls back. The text names the statement and the SQLite
                // error, never the row's values.
                qCWarning(lcConfigImport) << "row of" << m_schema.className << "refused:" << e.what();
                throw ConfigImportError(QStringLiteral("A row of \"%1\" was refused by the local database (%2); "
                                                       "nothing was imported.")
                                            .arg(m_schema.className, QString::fromUtf8(e.what())));
            }
            ++report.added;
            ++m_added;
            if (const QString code = codeInUse(row); !code.isEmpty() && !m_codesNamed.contains(code)) {
                m_codesNamed.insert(code);
                report.menuCodesInUse << code;
            }
            if (oldId)
                ownIds[*oldId] = newId;
        }
    }

    [[nodiscard]] int added() const { return m_added; }

    // The code of a menu path row of the file that would be added beside a stored menu path of
    // that code; empty when the row is equal to a stored one (not added) or its code is free.
    QString codeAddedBeside(const Value &source)
    {
        Value row = withColumnSpelling(Value(source));
        row.erase("id");
        if (!m_stored.empty() && m_stored.count(fingerprint(row)))
            return QString();
        return codeInUse(row);
    }

private:
    // A copy of a stored row's key in the arena.
    std::string_view kept(const std::string &key)
    {
        auto *copy = static_cast<char *>(m_storedMemory.allocate(key.size(), 1));
        std::memcpy(copy, key.data(), key.size());
        return {copy, key.size()};
    }

    // The row's menu path code when a menu path stored before this import holds it.
    QString codeInUse(const Value &row) const
    {
        if (m_storedCodes.isEmpty())
            return QString();
        const auto code = row.find("path_code");
        if (code == row.end() || code->is_null())
            return QString();
        const QString text = value::toQString(*code);
        return m_storedCodes.contains(text) ? text : QString();
    }

    bool isSecret(const std::string &column) const
    {
        return m_schema.className == QLatin1String("AppInstance")
            && AppInstance::secretColumnNames().contains(QString::fromStdString(column));
    }

    // The row with its keys spelled as the table's columns. SQLite takes a column name in any
    // letter case, and a row is compared with the stored ones and its references are followed
    // under the columns' own spelling: "Menu_Path_Id" would otherwise be stored, yet never found
    // equal to the stored row on the next import nor pointed at its menu path's new id.
    Value withColumnSpelling(Value &&source)
    {
        if (!m_lastSpelledKeys.empty() && value::hasKeysInOrder(source, m_lastSpelledKeys))
            return std::move(source);
        bool spelled = true;
        for (const auto &[key, cell] : source.items()) {
            if (!m_columnNames.count(key)) {
                spelled = false;
                break;
            }
        }
        if (spelled) {
            // The rows of a file mostly share one list of keys: the next such row is known by
            // comparing its keys with these, not by looking each one up.
            m_lastSpelledKeys.clear();
            if (source.is_object()) {
                for (const auto &[key, cell] : source.items())
                    m_lastSpelledKeys.push_back(key);
            }
            return std::move(source);
        }
        Value row = Value::object();
        for (const auto &[key, cell] : source.items()) {
            const auto column = m_columnSpelling.find(asciiLower(key));
            const bool respell = column != m_columnSpelling.end() && !source.contains(column->second);
            const std::string &name = respell ? column->second : key;
            if (!row.contains(name))
                row[name] = cell;
        }
        return row;
    }

    // The row's compared cells as one text, valid until the next call. Rows of a file mostly
    // share one list of keys: where each compared column stands in it is looked up once per
    // list, not per row.
    const std::string &fingerprint(const Value &row)
    {
        const Cells &cells = row.get_ref<const Value::object_t &>();
        bool sameShape = cells.size() == m_shapeKeys.size();
        for (size_t i = 0; sameShape && i < cells.size(); ++i)
            sameShape = cells[i].first == m_shapeKeys[i];
        if (!sameShape) {
            m_shapeKeys.clear();
            for (const auto &cell : cells)
                m_shapeKeys.push_back(cell.first);
            m_shapeAt.assign(m_compared.size(), -1);
            for (size_t c = 0; c < m_compared.size(); ++c) {
                for (size_t i = 0; i < cells.size(); ++i) {
                    if (cells[i].first == m_compared[c]) {
                        m_shapeAt[c] = static_cast<int>(i);
                        break;
                    }
                }
            }
        }
        std::string &key = m_key; // its storage serves every row
        key.clear();
        for (const int at : m_shapeAt) {
            if (at < 0)
                key += '\x1e';
            else
                appendComparable(key, cells[static_cast<size_t>(at)].second);
            key += '\x1f';
        }
        return key;
    }


    // Points the row's references at the new ids of the rows they meant; answers false, leaving
    // the row half changed, when a reference names a row that is not in the file. Such an id is
    // never looked up among the stored rows: it was the exporter's, not ours.
    bool remapReferences(Value &row)
    {
        for (const auto &[ref, targetIdsOf] : m_references) {
            const auto it = row.find(ref->column);
            if (it == row.end() || it->is_null())
                continue;
            const std::optional<qint64> oldId = it->is_number_integer() ? std::optional<qint64>(it->get<qint64>()) : CommonUtils::getInt(*it);
            if (!oldId)
                continue;
            const IdMap &targetIds = *targetIdsOf;
            const auto mapped = targetIds.find(*oldId);
            if (mapped == targetIds.end())
                return false;
            *it = it->is_string() ? Value(std::to_string(mapped->second)) : Value(mapped->second);
        }
        return true;
    }

    // A secret protected by another installation's key cannot be opened here; stored as it is it
    // would make the instance unreadable. It is left empty, to be entered again.
    static int dropUnreadableSecrets(Value &row)
    {
        int dropped = 0;
        if (!AppInstanceSecrets::hasKey())
            return 0;  // nothing can be opened; the insert refuses the row instead
        for (const QString &column : AppInstance::secretColumnNames()) {
            const auto it = row.find(column.toStdString());
            if (it == row.end() || !it->is_string())
                continue;
            const QString text = QString::fromStdString(it->get<std::string>());
            if (!SecretBox::isProtected(text))
                continue;
            try {
                (void)AppInstanceSecrets::reveal(text);
            } catch (const std::exception &) {
                *it = nullptr;
                dropped = 1;
            }
        }
        return dropped;
    }

    const TableSchema &m_schema;
    std::string m_pageSql;  // a page of stored rows: rowid, id, the compared columns
    size_t m_pathCodeAt = std::numeric_limits<size_t>::max(); // path_code among m_compared
    std::vector<std::string> m_shapeKeys;  // the keys of the last row fingerprinted
    std::vector<int> m_shapeAt;            // where each compared column stands among them (-1: absent)
    std::string m_key;                     // the last fingerprint
    std::map<QString, IdMap> &m_ids;
    std::vector<std::string> m_compared;
    QSet<QString> m_codesNamed; // the codes in report.menuCodesInUse: a list's contains() is linear
    std::unordered_map<std::string, std::string> m_columnSpelling;  // lower-case name -> column name
    std::unordered_set<std::string> m_columnNames;
    std::vector<std::string> m_lastSpelledKeys; // the keys, in order, of the last row found spelled
    // The references of this table, each with the id map of the table it names (std::map keeps
    // its entries in place).
    std::vector<std::pair<const Reference *, IdMap *>> m_references;
    // The stored rows' keys and the table of them live in one arena, freed at once: 100,000 keys
    // each in a block of its own took as long to free as to read.
    std::pmr::monotonic_buffer_resource m_storedMemory;
    std::pmr::unordered_map<std::string_view, qint64> m_stored{&m_storedMemory}; // key -> id of the first such row
    QSet<QString> m_storedCodes;  // menu path codes stored before this import (menu_path only)
    int m_added = 0;
};

// The rows of every accepted entry, after checking the whole file's shape.
struct Entry {
    const TableSchema *schema;
    Value *rows;
};

std::vector<Entry> checkedEntries(Value &map, ConfigImportReport &report)
{
    if (!map.is_object())
        throw ConfigImportError(QStringLiteral("The file does not hold a configuration export."));
    std::vector<Entry> entries;
    for (const auto &item : map.items()) {
        const QString className = QString::fromStdString(item.key());
        if (!kAcceptedClassNames.contains(className)) {
            report.skippedKeys << className;
            continue;
        }
        const TableSchema *schema = LocalSchema::byClassName(className);
        Value *rows = nullptr;
        if (item.value().is_object()) {
            if (const auto found = item.value().find("items"); found != item.value().end())
                rows = &*found;
        }
        if (!schema || !rows || !rows->is_array())
            throw ConfigImportError(QStringLiteral("\"%1\" of the file has no list of rows; nothing was imported.").arg(className));
        for (const Value &row : *rows) {
            if (!row.is_object())
                throw ConfigImportError(QStringLiteral("\"%1\" of the file holds a row that is not a record; nothing was imported.")
                                            .arg(className));
        }
        entries.push_back({schema, rows});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return fillRound(a.schema->tableName) < fillRound(b.schema->tableName);
    });
    return entries;
}

// Rows imported between two looks at the clock: a few milliseconds of work.
constexpr size_t kRowsPerStep = 256;
// Stored rows read per page before an import compares the file's rows with them: about 10 ms of
// reading. Each page prepares its statement anew, so that none stays open while the window turns.
constexpr int kStoredRowsPerPage = 4096;

const QString kImportWork = QStringLiteral("the configuration import");

} // namespace

const QStringList &acceptedClassNames()
{
    return kAcceptedClassNames;
}

QStringList menuCodesAddedBeside(const Value &map)
{
    QStringList codes;
    const Value *paths = map.is_object() ? value::find(map, "MenuPath") : nullptr;
    const Value *items = paths && paths->is_object() ? value::find(*paths, "items") : nullptr;
    const TableSchema *schema = LocalSchema::byClassName(QStringLiteral("MenuPath"));
    if (!items || !items->is_array() || !schema)
        return codes;
    std::map<QString, IdMap> ids;
    TableImport table(*schema, ids);
    table.expectStoredRows(items->size());
    table.rememberAllStoredRows(DbConnection::instance().database());
    QSet<QString> named; // a list's contains() made a file of many changed paths quadratic
    for (const Value &row : *items) {
        if (!row.is_object())
            continue;
        if (const QString code = table.codeAddedBeside(row); !code.isEmpty() && !named.contains(code)) {
            named.insert(code);
            codes << code;
        }
    }
    return codes;
}

QCoro::Task<ConfigImportReport> importMap(Value map, Progress progress)
{
    ConfigImportReport report;
    const std::vector<Entry> entries = checkedEntries(map, report);
    const bool hasInstances = std::any_of(entries.begin(), entries.end(),
                                          [](const Entry &e) { return e.schema->className == QLatin1String("AppInstance"); });
    if (hasInstances)
        co_await AppInstanceSecrets::ensureKey();

    // All rows in one transaction, written in slices that give the event loop a turn in between;
    // the long write refuses writes from elsewhere meanwhile, so none joins the transaction. A
    // refused row throws and rolls every table back.
    int dangling = 0;
    int unreadableSecrets = 0;
    std::exception_ptr failed;
    try {
        LongWrite write(kImportWork);
        DbConnection &connection = DbConnection::instance();
        std::map<QString, IdMap> ids;
        int done = 0;
        for (const Entry &entry : entries) {
            connection.initTable(entry.schema->createSql);
            TableImport table(*entry.schema, ids);
            table.expectStoredRows(entry.rows->size());
            qint64 afterRowId = std::numeric_limits<qint64>::min();
            while (table.rememberStoredRows(write.database(), afterRowId, kStoredRowsPerPage)) {
                auto turn = write.pauseWhenDue();
                co_await std::move(turn);
            }
            Value &rows = *entry.rows;
            for (size_t at = 0; at < rows.size(); at += kRowsPerStep) {
                table.import(rows, at, std::min(rows.size(), at + kRowsPerStep), report, dangling, unreadableSecrets);
                auto turn = write.pauseWhenDue();
                co_await std::move(turn);
            }
            if (table.added() > 0)
                report.addedPerClass.emplace_back(entry.schema->className, table.added());
            if (progress)
                progress(entry.schema->className, ++done, int(entries.size()));
        }
        // The ids remembered for every row of the file take a while to free (tens of ms for
        // 100,000 rows): a slice of their own.
        auto beforeFree = write.pause();
        co_await std::move(beforeFree);
        ids.clear();
        // The commit writes the pages out and waits for the disk: off the window's thread.
        auto committing = write.commitOffThread();
        co_await std::move(committing);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        // The rollback also took back the tables this import made. (Thrown after the handler:
        // g++ 12 loses a coroutine's result when a catch block inside it rethrows.)
        DbConnection::instance().schema().forget();
        std::rethrow_exception(failed);
    }
    for (const Entry &entry : entries)
        CacheState::tableChanged(entry.schema->tableName);

    if (!report.menuCodesInUse.isEmpty())
        report.warnings << QStringLiteral("Menu paths added beside a stored menu path of the same code, which now names two "
                                          "menus: %1.")
                               .arg(report.menuCodesInUse.join(QStringLiteral(", ")));
    if (report.duplicates > 0)
        report.warnings << QStringLiteral("%1 rows were already present and were not added again.").arg(report.duplicates);
    if (dangling > 0)
        report.warnings << QStringLiteral("%1 rows refer to records that are not in the file and were not imported.").arg(dangling);
    if (unreadableSecrets > 0)
        report.warnings << QStringLiteral("%1 instances came with credentials protected by another installation; enter them again.")
                               .arg(unreadableSecrets);
    if (!report.skippedKeys.isEmpty())
        report.warnings << QStringLiteral("Not imported: %1.").arg(report.skippedKeys.join(QStringLiteral(", ")));
    co_return report;
}

} // namespace ConfigImport
