#pragma once

#include "core/db/data_repository.h"
#include "core/db/database.h"
#include "core/db/db_error.h"
#include "core/db/search_criteria.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>


// The generic repository of one local table: saves, finds, searches and deletes rows through
// the process-wide connection. Every table repository of the metadata model is one of these,
// made with its table's binding:
//     class MenuPathRepository : public DbRepository {
//     public:
//         MenuPathRepository() : DbRepository(TableBinding::forClass("MenuPath")) { initEntity("MenuPath"); }
//         std::unique_ptr<GenericEntity> fromMap(const Value &row) const override;  // optional
//     };
//
// Save results are row maps: the row as written (after an insert "id" holds the new id as
// text), or a map holding only "error" with the failure's text. Operations other than the
// saves throw DbError; the facade (LocalDataRepository) turns that into its fallbacks.
class DbRepository : public DataRepository
{
public:
    using DataRepository::DataRepository;

    // Creates the bound table when it does not exist.
    void init();

    // Inserts when isNewEntity is true; updates a record with an id above 0 otherwise; with
    // isNewEntity absent a record without such an id is inserted. With isNewEntity false and no
    // id nothing is written and the answer is an error.
    Value save(const GenericEntity &record, std::optional<bool> isNewEntity = false);
    // Inserts when isNewEntity is true or the row's "id" is missing, null, empty or "null";
    // updates the row of that id otherwise, whatever the number (-1 and 0 name no row, so their
    // update is an error). Changes the caller's row (tracking columns, "id").
    Value saveEntity(Value &row, std::optional<bool> isNewEntity = std::nullopt);
    // saveEntity after rebinding to dbTableName (when given) with key "id".
    Value newSaveEntity(Value &row, std::optional<bool> isNewEntity = std::nullopt,
                        const std::optional<QString> &dbTableName = std::nullopt);
    // Stamps the tracking columns the row already has: created_by and creation_date on insert,
    // last_updated_by and last_update_date always.
    static Value &updateTrackingFields(Value &row, bool isNew);

    // True when a row went; false for a missing, non-numeric or non-positive id.
    bool deleteEntity(const Value &row);
    QString deleteAllRows();

    [[nodiscard]] std::optional<std::vector<Value>> findAllRecords();
    // The record built from the row with that id; for an id without a row, a record built from
    // an empty row. Null for a class nobody registered.
    [[nodiscard]] std::unique_ptr<GenericEntity> findEntityById(qint64 id);
    [[nodiscard]] Value findObjectById(qint64 id);
    [[nodiscard]] Value findObjectByData(const Value &data);
    [[nodiscard]] Value newFindObjectByData(const Value &data, const QString &tableName);

    [[nodiscard]] std::vector<Value> searchRecords(const Value &values, const QString &tableName,
                                                   std::optional<bool> exactMatch = std::nullopt,
                                                   std::optional<int> limit = std::nullopt);
    [[nodiscard]] std::vector<Value> newSearchRecords(const Value &values, const QString &tableName,
                                                      std::optional<int> limit, std::optional<int> offset,
                                                      const Value &orderBy = Value::object(),
                                                      std::optional<std::vector<SearchCriteria>> criteria = std::nullopt);
    [[nodiscard]] std::vector<std::unique_ptr<GenericEntity>>
    searchRecordsAsObjects(const Value &values, const QString &tableName, const Value &equalColumns = Value::object(),
                           std::optional<bool> exactMatch = std::nullopt);
    [[nodiscard]] std::vector<std::unique_ptr<GenericEntity>> getAllRecordsAsObjects();
    [[nodiscard]] std::vector<std::unique_ptr<GenericEntity>> findAllRecordsAsObjects();
    [[nodiscard]] std::vector<std::unique_ptr<GenericEntity>> getRecordsAsObjectsFromSQL(const QString &sql,
                                                                                        const SqlParams &params = {});
    // The same rows as T values (the bound class must read rows into T).
    template <RecordClass T>
    [[nodiscard]] std::vector<T> getRecordsFromSQL(const QString &sql, const SqlParams &params = {});

    [[nodiscard]] std::optional<std::vector<Value>> runSQL(const QString &sql, const SqlParams &params = {});
    void executeSQL(const QString &sql, const SqlParams &params = {});

    // Binds the repository to a table by name, with that key column.
    void bindToTable(const QString &table, const QString &primaryId);
    // Saves only the entries of the row that name columns of the bound table, then copies what
    // the save changed (new id, tracking columns) back into the caller's row.
    Value saveFormRow(Value &row, std::optional<bool> isNewEntity);

protected:
    [[nodiscard]] const QString &requireTable() const;
    Value createNewEntity(Value &row, const QString &table);
    [[nodiscard]] std::vector<Value> rowsOfSQL(const QString &sql, const SqlParams &params) const;
    void eachRowOfSQL(const QString &sql, const SqlParams &params, const std::function<void(const Value &row)> &visit) const;
    Value updateExistingEntity(Value &row, const QString &table);
    std::vector<std::unique_ptr<GenericEntity>> convertAll(const std::vector<Value> &rows, bool ownFromMap) const;
};

// A repository bound to nothing; the facade binds one per call.
[[nodiscard]] inline DbRepository createDataRepository()
{
    return DbRepository();
}

// Moves records of the class T out of a repository's answer.
template <class T>
[[nodiscard]] std::vector<T> recordsAs(std::vector<std::unique_ptr<GenericEntity>> &&records)
{
    std::vector<T> out;
    out.reserve(records.size());
    for (auto &record : records) {
        auto *typed = dynamic_cast<T *>(record.get());
        if (!typed)
            throw DbError(QStringLiteral("a row did not convert to a %1").arg(QString::fromLatin1(T::kClassName)));
        out.push_back(std::move(*typed));
    }
    return out;
}

template <RecordClass T>
std::vector<T> DbRepository::getRecordsFromSQL(const QString &sql, const SqlParams &params)
{
    // Builds the record right in its place in the answer: records are large, a move per row
    // cost as much as a tenth of the read.
    struct FromRow {
        const Value &row;
        operator T() const { return T::fromMap(row); }
    };
    const RecordRegistry::Entry *reader = rowReader();
    // Another class registered under T's name, or none: the registry's reader decides (and
    // refuses rows it cannot read). A record that cannot move without throwing would be copied
    // whenever the answer grows: its rows are read first and the answer is made at their count.
    if constexpr (std::is_nothrow_move_constructible_v<T>) {
        if (reader && RecordRegistry::readsRowsAs<T>(*reader)) {
            // Each row becomes its record as it is stepped: no map per row is made or freed.
            std::vector<T> records;
            eachRowOfSQL(sql, params, [&records](const Value &row) { records.emplace_back(FromRow{row}); });
            return records;
        }
    }
    const std::vector<Value> rows = rowsOfSQL(sql, params);
    if (rows.empty() || !reader || !RecordRegistry::readsRowsAs<T>(*reader))
        return recordsAs<T>(convertAll(rows, false));
    std::vector<T> records;
    records.reserve(rows.size());
    for (const Value &row : rows)
        records.emplace_back(FromRow{row});
    return records;
}
