#pragma once

#include "core/db/app_assets.h"
#include "core/foundation/value.h"

#include <QString>

// The schema snapshot of the running database, in the shape of the database definition file:
// {"version": {"version_number": 20, "version_date": now}, "data": {table: [column records]}}.
// Throws DbError when the catalogue cannot be read.
[[nodiscard]] Value getDbDataAsMap();

// Brings the local database up to the database definition file that ships with the app: tables
// it lacks are created and columns a table lacks are added; nothing is dropped or changed.
class LocalDbService
{
public:
    explicit LocalDbService(AppAssets::Loader assets = &AppAssets::load);

    // True when the version recorded last is the definition file's version.
    [[nodiscard]] bool isDbUpToDate() const;
    // Runs the additions and records the version, all in one transaction: either every
    // statement and the version row are applied, or nothing is. Answers the version number
    // applied, or "error is :\n" followed by the failure.
    QString updateDataBase() const;

    // The additions that bring `current` up to `definition` (both "data" maps). Column names
    // compare without regard to letter case, as SQLite compares them.
    [[nodiscard]] static QString upgradeScript(const Value &definition, const Value &current);
    // Creation statements of tables given as table name -> column records.
    [[nodiscard]] static QString getCreateTableStmt(const Value &tables);
    [[nodiscard]] static QString getAlterColumnStmt(const Value &columns);

private:
    [[nodiscard]] QByteArray definitionText() const;
    [[nodiscard]] Value loadDefinition() const;

    AppAssets::Loader m_assets;
};
