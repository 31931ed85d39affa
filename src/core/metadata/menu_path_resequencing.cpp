#include "core/metadata/menu_path_resequencing.h"

#include "core/db/db_connection.h"
#include "core/metadata/cache_state.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcResequence, "pontum.metadata.resequence")

namespace {

const QString kFieldIdMap = QStringLiteral("menu_form_field_id_map");

struct Run {
    DbConnection &connection;
    Database &db;
    const RefreshMenuPaths::Progress &progress;

    void tell(const QString &step, int done = 0, int total = 0) const
    {
        if (progress)
            progress(step, done, total);
    }
    void exec(const QString &sql, const SqlParams &params = {}) const { connection.executeOrThrow(sql, params); }
    qint64 number(const QString &sql) const
    {
        Statement st(db, sql.toStdString());
        if (!st.step())
            return 0;
        const Value v = st.column(0);
        return v.is_number_integer() ? v.get<qint64>() : 0;
    }
    bool hasColumn(const QString &table, const QString &column) const
    {
        return connection.schema().hasColumn(db, table, column);
    }
    bool hasTable(const QString &table) const { return connection.schema().hasTable(db, table); }

    void addOldId(const QString &table) const
    {
        if (!hasColumn(table, QStringLiteral("old_id")))
            exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN old_id INTEGER").arg(table));
    }

    // Gives the rows of `table` the ids 1..n in the order of their present ids, through the map
    // `idMap` (old_id -> the column `newColumn`). The rows pass through ids above every present
    // one, so no step meets an id still in use.
    int renumber(const QString &table, const QString &idMap, const QString &newColumn) const
    {
        const qint64 above = number(QStringLiteral("SELECT COALESCE(MAX(ABS(id)), 0) FROM %1").arg(table));
        exec(QStringLiteral("UPDATE %1 SET id = ?1 + (SELECT m.%3 FROM %2 m WHERE m.old_id = %1.id)")
                 .arg(table, idMap, newColumn),
             SqlParams{Value(above)});
        const int moved = db.changes();
        exec(QStringLiteral("UPDATE %1 SET id = id - ?1").arg(table), SqlParams{Value(above)});
        return moved;
    }

    // Points the column of `table` that names a path at the path's new id.
    int follow(const QString &table, const QString &column) const
    {
        if (!hasTable(table) || !hasColumn(table, column))
            return 0;
        exec(QStringLiteral("UPDATE %1 SET %2 = (SELECT m.new_menu_path_id FROM %3 m WHERE m.old_id = %1.%2) "
                            "WHERE %2 IN (SELECT old_id FROM %3)")
                 .arg(table, column, RefreshMenuPaths::kIdMapTable));
        return db.changes();
    }

    void resetSequence(const QString &table) const
    {
        if (hasTable(QStringLiteral("sqlite_sequence")))
            exec(QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT COALESCE(MAX(id), 0) FROM %1) WHERE name = ?1")
                     .arg(table),
                 SqlParams{Value(table.toStdString())});
    }
};

} // namespace

RefreshMenuPaths::Outcome RefreshMenuPaths::completeAllActivities(const Progress &progress)
{
    DbConnection &connection = DbConnection::instance();
    Database &db = connection.database();
    const Run run{connection, db, progress};
    Outcome outcome;
    {
        // A failed run rolls the old_id columns back too: no column list read during it may stay.
        struct ForgetSchema {
            DbConnection &c;
            ~ForgetSchema() { c.schema().forget(); }
        } forgetSchema{connection};
        Transaction transaction(db);
        run.tell(QStringLiteral("Preparing the id map"));
        // A map or helper left by an earlier run that did not finish is made anew.
        run.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kIdMapTable));
        run.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kFieldIdMap));
        run.addOldId(QStringLiteral("menu_path"));
        run.addOldId(QStringLiteral("menu_form_field"));
        run.exec(QStringLiteral("UPDATE menu_path SET entity_definition = ''"));
        run.exec(QStringLiteral("UPDATE menu_form_field SET old_id = menu_path_id"));
        run.exec(QStringLiteral("UPDATE menu_path SET old_id = id"));
        // Every path has a row, so that favourites and saved queries of a path without fields
        // follow it too.
        run.exec(QStringLiteral("CREATE TABLE %1 (old_id INTEGER PRIMARY KEY, new_menu_path_id INTEGER NOT NULL)")
                     .arg(kIdMapTable));
        run.exec(QStringLiteral("INSERT INTO %1 (old_id, new_menu_path_id) "
                                "SELECT id, ROW_NUMBER() OVER (ORDER BY id) FROM menu_path")
                     .arg(kIdMapTable));
        run.exec(QStringLiteral("CREATE TABLE %1 (old_id INTEGER PRIMARY KEY, new_id INTEGER NOT NULL)").arg(kFieldIdMap));
        run.exec(QStringLiteral("INSERT INTO %1 (old_id, new_id) SELECT id, ROW_NUMBER() OVER (ORDER BY id) FROM menu_form_field")
                     .arg(kFieldIdMap));

        run.tell(QStringLiteral("Renumbering menu paths"));
        outcome.paths = run.renumber(QStringLiteral("menu_path"), kIdMapTable, QStringLiteral("new_menu_path_id"));
        run.tell(QStringLiteral("Renumbering form fields"));
        outcome.fields = run.renumber(QStringLiteral("menu_form_field"), kFieldIdMap, QStringLiteral("new_id"));

        // Only paths that own fields need a re-link statement; a field is matched by the path id
        // it held before the run (its old_id), so no field is moved twice.
        std::vector<qint64> owners;
        {
            Statement st(db, QStringLiteral("SELECT m.old_id FROM %1 m WHERE EXISTS "
                                            "(SELECT 1 FROM menu_form_field f WHERE f.old_id = m.old_id) ORDER BY m.old_id")
                                 .arg(kIdMapTable)
                                 .toStdString());
            while (st.step())
                owners.push_back(st.column(0).get<qint64>());
        }
        const int total = static_cast<int>(owners.size());
        for (int start = 0; start < total; start += kBatchPairs) {
            const int end = std::min(total, start + kBatchPairs);
            QStringList marks;
            SqlParams ids;
            for (int i = start; i < end; ++i) {
                marks << QStringLiteral("?%1").arg(i - start + 1);
                ids.emplace_back(owners[static_cast<size_t>(i)]);
            }
            run.exec(QStringLiteral("UPDATE menu_form_field SET menu_path_id = "
                                    "(SELECT m.new_menu_path_id FROM %1 m WHERE m.old_id = menu_form_field.old_id) "
                                    "WHERE old_id IN (%2)")
                         .arg(kIdMapTable, marks.join(QLatin1Char(','))),
                     ids);
            outcome.relinkedFields += db.changes();
            ++outcome.batches;
            run.tell(QStringLiteral("Re-linking form fields"), end, total);
        }

        run.tell(QStringLiteral("Following favourites and saved queries"));
        outcome.favourites = run.follow(QStringLiteral("user_favourite"), QStringLiteral("path_id"));
        outcome.savedQueries = run.follow(QStringLiteral("saved_search_result"), QStringLiteral("menu_path_id"));
        outcome.actionAssignments = run.follow(QStringLiteral("action_assignment"), QStringLiteral("menu_path_id"));

        // New rows continue after the last id instead of after the highest id ever handed out.
        run.resetSequence(QStringLiteral("menu_path"));
        run.resetSequence(QStringLiteral("menu_form_field"));
        run.exec(QStringLiteral("DROP TABLE %1").arg(kIdMapTable));
        run.exec(QStringLiteral("DROP TABLE %1").arg(kFieldIdMap));
        transaction.commit();
    }
    // Paths and fields kept in memory carry the ids of before.
    CacheState::clearAllCaches();
    qCInfo(lcResequence) << "renumbered" << outcome.paths << "paths and" << outcome.fields << "fields; re-linked"
                         << outcome.relinkedFields << "fields," << outcome.favourites << "favourites,"
                         << outcome.savedQueries << "saved queries";
    return outcome;
}
