#pragma once

#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

// A connection whose support folder is a fresh temporary folder and whose initial database is
// built from the schema; the file is made from it on first use.
class DbFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.path());
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            if (path == AppAssets::kInitialDatabase)
                return initial;
            return std::nullopt;
        });
        m_openFailures.clear();
        db.setOpenFailureLog([this](const QString &text) { m_openFailures << text; });
    }
    void TearDown() override { DbConnection::instance().close(); }

    DbConnection &connection() { return DbConnection::instance(); }
    Database &database() { return DbConnection::instance().database(); }

    // Every row of a table, in id order, read straight from SQLite.
    std::vector<Value> rowsOf(const QString &table)
    {
        Statement st(database(), ("SELECT * FROM " + table.toStdString() + " ORDER BY rowid"));
        return st.allRows();
    }
    qint64 countOf(const QString &table) { return static_cast<qint64>(rowsOf(table).size()); }

    TempDir m_dir;
    QStringList m_openFailures;
};
