#pragma once

#include "core/db/db_connection.h"
#include "core/db/read_cancel.h"
#include "core/db/db_repository.h"
#include "core/db/record_registry.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <type_traits>
#include <vector>

// The single entry through which the app reads and writes the local database. Every operation
// makes a fresh repository, binds it (by record class name or by table), runs one repository
// operation and turns any failure into a logged diagnostic and a fixed fallback: absent for
// saves, deletes and single records, an empty map for object look-ups, an empty list for every
// list. Callers test the answer; nothing here throws except the bindings that say so.
//
// Record types T are classes of the local schema (RecordClass: derived from GenericEntity, with
// kClassName and fromMap). Values are always bound: statements take `?1`, `?2`... placeholders
// and a SqlParams list.
class LocalDataRepository
{
public:
    LocalDataRepository() = delete;

    [[nodiscard]] static DbRepository getClientRepository() { return createDataRepository(); }

    // Saves a record by its own row form (see DbRepository::save).
    template <RecordClass T>
    static std::optional<Value> save(const T &record, std::optional<bool> isNewEntity = false)
    {
        return saveRecord(QString::fromLatin1(T::kClassName), record, isNewEntity);
    }

    // Saves a row map into the table of T; for T = GenericEntity the table comes from
    // entityPath (the part before "?q", snake_case to PascalCase: "menu_path?q=x" -> MenuPath),
    // and a missing entityPath throws DbError.
    template <class T>
    static std::optional<Value> saveEntity(Value &row, const std::optional<QString> &entityPath = std::nullopt,
                                           std::optional<bool> isNewEntity = false)
    {
        if constexpr (std::is_same_v<T, GenericEntity>)
            return saveEntityOfClass(classNameOfPath(entityPath), row, isNewEntity);
        else
            return saveEntityOfClass(QString::fromLatin1(T::kClassName), row, isNewEntity);
    }
    static std::optional<Value> saveEntityOfClass(const QString &className, Value &row, std::optional<bool> isNewEntity = false);
    // Inserts a point-of-sale product row.
    static std::optional<Value> newSaveEntity(Value &row);

    template <RecordClass T>
    static std::optional<bool> deleteEntity(const Value &row)
    {
        return deleteEntityOfClass(QString::fromLatin1(T::kClassName), row);
    }
    static std::optional<bool> deleteEntityOfClass(const QString &className, const Value &row);

    template <RecordClass T>
    static std::optional<T> findEntityById(qint64 id)
    {
        RecordRegistry::ensure<T>();
        return guarded<std::optional<T>>("findEntityById error  ", std::nullopt, [&] {
            DbRepository repo = bound(QString::fromLatin1(T::kClassName));
            std::unique_ptr<GenericEntity> record = repo.findEntityById(id);
            if (!record)
                return std::optional<T>();
            return std::optional<T>(std::move(recordsAs<T>(single(std::move(record))).front()));
        });
    }

    template <RecordClass T>
    static std::optional<std::vector<Value>> findAllRecords()
    {
        return findAllRecordsOfClass(QString::fromLatin1(T::kClassName));
    }
    static std::optional<std::vector<Value>> findAllRecordsOfClass(const QString &className);

    template <RecordClass T>
    static Value findObjectByData(const Value &data)
    {
        return findObjectByDataOfClass(QString::fromLatin1(T::kClassName), data);
    }
    static Value findObjectByDataOfClass(const QString &className, const Value &data);
    static Value newFindObjectByData(const Value &data, const QString &tableName);


    // Rows of the named table (whatever T is) as maps the caller may change.
    static std::vector<Value> searchRecords(const Value &values, const QString &tableName,
                                            std::optional<bool> exactMatch = std::nullopt,
                                            std::optional<int> limit = std::nullopt);
    // `offset` counts pages of `limit` rows.
    static std::vector<Value> newSearchRecords(const Value &values, const QString &tableName, std::optional<int> limit,
                                               std::optional<int> offset, const Value &orderBy = Value::object(),
                                               std::optional<std::vector<SearchCriteria>> criteria = std::nullopt);
    // As newSearchRecords, awaited: a large table is read off the window's thread
    // (DbConnection::findByColumnValuesAwaited). A failure is logged and answers no rows, as there.
    // `cancel` stops that read once its owner no longer waits for it (no rows then, nothing logged).
    static QCoro::Task<std::vector<Value>> newSearchRecordsAwaited(Value values, QString tableName, std::optional<int> limit,
                                                                   std::optional<int> offset, Value orderBy,
                                                                   std::optional<std::vector<SearchCriteria>> criteria,
                                                                   std::optional<ReadCancel> cancel = std::nullopt);

    template <RecordClass T>
    static std::vector<T> searchRecordsAsObjects(const Value &values, const QString &tableName,
                                                 const Value &equalColumns = Value::object(),
                                                 std::optional<bool> exactMatch = std::nullopt)
    {
        RecordRegistry::ensure<T>();
        return guarded<std::vector<T>>("findAllRecordsAsObjects searchRecordsAsObjects error  ", {}, [&] {
            DbRepository repo = bound(QString::fromLatin1(T::kClassName));
            auto records = repo.searchRecordsAsObjects(values, tableName, equalColumns, exactMatch);
            std::erase_if(records, [](const auto &r) { return !r; });
            return recordsAs<T>(std::move(records));
        });
    }

    template <RecordClass T>
    static std::vector<T> getAllRecordsAsObjects()
    {
        RecordRegistry::ensure<T>();
        return guarded<std::vector<T>>("findAllRecordsAsObjects getAllRecordsAsObjects error  ", {}, [&] {
            return recordsAs<T>(bound(QString::fromLatin1(T::kClassName)).getAllRecordsAsObjects());
        });
    }

    template <RecordClass T>
    static std::vector<T> getRecordsAsObjectsFromSQL(const QString &sql, const SqlParams &params = {})
    {
        RecordRegistry::ensure<T>();
        return guarded<std::vector<T>>("getRecordsAsObjectsFromSQL  ", {}, [&] {
            return bound(QString::fromLatin1(T::kClassName)).template getRecordsFromSQL<T>(sql, params);
        });
    }

    // The form fields of a menu path, by ascending sequence taken as an integer (a text with
    // leading digits counts as that number, others as 0, an absent one first). Absent for an
    // absent id. T is the form-field record class.
    template <RecordClass T>
    static std::optional<std::vector<T>> getMenuFields(std::optional<qint64> menuPathId)
    {
        if (!menuPathId)
            return std::nullopt;
        return getRecordsAsObjectsFromSQL<T>(QStringLiteral("SELECT * FROM menu_form_field WHERE menu_path_id = ?1 "
                                                            "ORDER BY CAST(sequence AS INTEGER) ASC"),
                                             {Value(QString::number(*menuPathId).toStdString())});
    }

    // The menu paths that share a parent with the given one: same type text, same parent code,
    // not naming themselves as parent, and, when parentPathUrl holds a value, the same parent
    // address. Absent texts compare as "null". T is the menu-path record class.
    template <RecordClass T>
    static std::vector<T> getChildMenus(const std::optional<QString> &typeText, const std::optional<QString> &parentPathCode,
                                        const std::optional<QString> &parentPathUrl)
    {
        SqlParams params;
        const QString sql = childMenusSql(typeText, parentPathCode, parentPathUrl, params);
        return getRecordsAsObjectsFromSQL<T>(sql, params);
    }

    // Rows of a query as maps the caller may change; empty after a failure.
    static std::vector<Value> runSQL(const QString &sql, const SqlParams &params = {});
    // Runs a statement (or a script without values); always answers an empty list.
    static std::vector<Value> executeSQL(const QString &sql, const SqlParams &params = {});

    // One column of a bulk insert: a form field's name and whether it is left out of posts.
    struct BulkColumn {
        QString name;
        bool isNotPosted = false;
    };
    // Inserts every map of `rows` into pos_product in one transaction through one prepared
    // statement. Columns are the fields other than "id" and not-posted ones; a row's value is
    // read under the camelCase key (item_number -> itemNumber), absent as the empty text, and
    // stored as given. Writes all rows or none: the failure text when none were written (it is
    // logged too), absent when every row was. A kept field without a name throws DbError.
    [[nodiscard]] static std::optional<QString> massInsert(const std::vector<BulkColumn> &columns, const Value &rows);
    // The same for any list of form-field records with `name` and `isNotPosted` members.
    template <class Fields>
        requires(!std::is_same_v<Fields, std::vector<BulkColumn>>)
    [[nodiscard]] static std::optional<QString> massInsert(const Fields &fields, const Value &rows)
    {
        std::vector<BulkColumn> columns;
        for (const auto &field : fields) {
            const auto &f = deref(field);
            columns.push_back({QString(f.name.value_or(QString())), f.isNotPosted.value_or(false)});
        }
        return massInsert(columns, rows);
    }

    // "app_instance?q=a" -> "AppInstance"; throws DbError for no path.
    [[nodiscard]] static QString classNameOfPath(const std::optional<QString> &entityPath);

private:
    static std::optional<Value> saveRecord(const QString &className, const GenericEntity &record, std::optional<bool> isNewEntity);
    static DbRepository bound(const QString &className);
    static QString childMenusSql(const std::optional<QString> &typeText, const std::optional<QString> &parentPathCode,
                                 const std::optional<QString> &parentPathUrl, SqlParams &params);
    static void logFailure(const char *text, const std::exception &e);

    template <class R, class F>
    static R guarded(const char *text, R fallback, F &&body)
    {
        try {
            return body();
        } catch (const std::exception &e) {
            logFailure(text, e);
            return fallback;
        }
    }

    static std::vector<std::unique_ptr<GenericEntity>> single(std::unique_ptr<GenericEntity> record)
    {
        std::vector<std::unique_ptr<GenericEntity>> out;
        out.push_back(std::move(record));
        return out;
    }

    template <class X>
    static const X &deref(const X &x) { return x; }
    template <class X>
    static const X &deref(const std::shared_ptr<X> &x) { return *x; }
    template <class X>
    static const X &deref(const std::unique_ptr<X> &x) { return *x; }
};
