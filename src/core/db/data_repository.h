#pragma once

#include "core/db/generic_entity.h"
#include "core/db/record_registry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DbConnection;

// The schema fields a repository is bound to; absent fields leave the repository unbound.
struct TableBinding {
    std::optional<QString> tableName;
    std::optional<QStringList> columnNames;
    std::optional<QString> createDbSql;
    std::optional<QString> primaryId;

    // The table of a record class of the local schema ("MenuPath" -> menu_path); an unknown
    // name gives an empty binding.
    [[nodiscard]] static TableBinding forClass(const QString &className);
};

// Binds a repository to a record class by name and converts between records, row maps and
// object maps. Conversions go by class name through RecordRegistry, so one repository class
// serves every table.
class DataRepository
{
public:
    explicit DataRepository(TableBinding binding = {});
    virtual ~DataRepository() = default;
    DataRepository(const DataRepository &) = default;
    DataRepository &operator=(const DataRepository &) = default;

    // Stores the class name and, for a class of the local schema, its table, creation
    // statement, column list and key. An unknown name changes nothing else.
    void initEntity(const QString &className);

    // The record of the bound class built from a row; null for a class nobody registered.
    // Table repositories with their own reading replace it.
    [[nodiscard]] virtual std::unique_ptr<GenericEntity> fromMap(const Value &row) const;
    // The conversion by bound class name alone, whatever a subclass does in fromMap.
    [[nodiscard]] std::unique_ptr<GenericEntity> classFromMap(const Value &row) const;
    // How classFromMap reads rows: the registered entry of the bound class, null when the class
    // has no table or no reader.
    [[nodiscard]] const RecordRegistry::Entry *rowReader() const;
    // The record's own row form, chosen by the record's class.
    [[nodiscard]] Value toMapFromEntity(const GenericEntity &record) const;
    // The row with its JSON columns decoded, as a form of the bound class loads it.
    [[nodiscard]] Value toObjectMapFromRowMap(const Value &row) const;

    [[nodiscard]] const std::optional<QString> &tableName() const { return m_binding.tableName; }
    [[nodiscard]] const std::optional<QStringList> &columnNames() const { return m_binding.columnNames; }
    [[nodiscard]] const std::optional<QString> &createDbSql() const { return m_binding.createDbSql; }
    [[nodiscard]] const std::optional<QString> &primaryId() const { return m_binding.primaryId; }
    [[nodiscard]] const std::optional<QString> &entityClassName() const { return m_entityClassName; }

protected:
    DbConnection &connection() const;

    TableBinding m_binding;
    std::optional<QString> m_entityClassName;
};
