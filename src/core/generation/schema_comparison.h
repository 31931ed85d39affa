#pragma once

#include "core/foundation/value.h"
#include "core/generation/developer_log.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// Compares two schemas of the Brelix database as a Brelix server reports them, the current one
// ("brelix") and the older one ("brelixa"): tables and views to create or drop, and columns to
// add or drop (by name only). The lists go to the developer log; nothing is stored or changed.
class DbEntity {
public:
    struct DbColumn {
        QString tableName, columnName, characterMaximumLength, dataType, datetimePrecision, isNullable,
            numericPrecision, numericScale;
        [[nodiscard]] QString toString() const;
    };
    struct DbTable {
        QString tableName;
        QString schemaName;
        bool isView = false;
        std::vector<DbColumn> columns;
        [[nodiscard]] QString toString() const;
    };
    struct [[gnu::abi_tag("cxx11")]] Comparison {
        int oldTables = 0;
        int currentTables = 0;
        std::vector<DbTable> toBeCreatedTable, toBeCreatedView, toBeDroppedTable, toBeDroppedView;
        std::vector<DbColumn> columnsToBeCreated, columnsToBeDropped;
        // The log lines, in the order they are written.
        [[nodiscard]] QStringList logLines() const;
        // "N tables and M views to create, ... " for the administrator's notice.
        [[nodiscard]] QString summary() const;
    };

    static inline const QString kCurrentSchema = QStringLiteral("brelix");
    static inline const QString kOldSchema = QStringLiteral("brelixa");
    static inline const QString kApplicationCode = QStringLiteral("Brelix");
    static inline const QString kResource = QStringLiteral("/api/tlox/SysDbCompareV?&limit=999999");

    // The comparison of the schema rows. Throws GenerationError for a row whose "tableName",
    // "tableSchema" or a column member is missing or not a text.
    [[nodiscard]] static Comparison compare(const std::vector<Value> &rows);

    // The schema rows of the first Brelix instance's server (`baseAddress`, or the instance's host
    // when empty); kept in the data cache once read. Absent when no Brelix instance is configured
    // or the answer holds no rows; throws for a failed request or a body that is no list.
    [[nodiscard]] static QCoro::Task<std::optional<std::vector<Value>>> getData(QString baseAddress);

    // Reads, compares and logs. Completes with the summary, or with the reason nothing was
    // compared (no instance, no rows).
    [[nodiscard]] static QCoro::Task<QString> compareDatabase(QString baseAddress, DeveloperLogSink log = {});
};
