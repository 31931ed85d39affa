#pragma once

#include "core/metadata/initial_database.h"

#include <QString>

// Points the one database connection at <supportFolder>/zandoro/db, whose file is made on first
// use from the initial database built in memory. The asset loader must answer that database: a
// test database opened without it fails and leaves an error log in the test's folder.
void useTestDatabaseIn(const QString &supportFolder,
                       InitialDatabase::Contents contents = InitialDatabase::Contents::schema);
