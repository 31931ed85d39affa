/*
 * Points the process-wide DbConnection at a folder of its own for each test and supplies the
 * initial database from memory. Tests then build instances aimed at the fake server and insert
 * menu_path rows directly. Because the connection and GlobalStates are shared by the whole
 * process, the destructor resets the one and closes the other.
 */
#pragma once

#include "core/connectors/connector_fakes.h"
#include "core/db/db_connection.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/initial_database.h"
#include "core/shell/global_states.h"
#include "support/temp_dir.h"

// A local database in a temporary folder, a fake back end with the connectors' fake session
// state, and the process-wide state started afresh.
class BackendFixture : public ConnectorTest {
protected:
    BackendFixture()
    {
        // Static, so the compressed database is fetched once per process and reused by later
        // tests.
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.path());
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            return path == AppAssets::kInitialDatabase ? std::optional(initial) : std::nullopt;
        });
        GlobalStates::reset();
    }
    // This body runs before m_dir is destroyed, so the database is closed while its folder still
    // exists.
    ~BackendFixture() override
    {
        GlobalStates::reset();
        DbConnection::instance().close();
    }

    std::shared_ptr<AppInstance> instanceOf(EntityType type, qint64 id = 3)
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = id;
        instance->type = type;
        instance->instanceName = QStringLiteral("Main %1").arg(id);
        instance->instanceCode = QStringLiteral("ORA");
        instance->applicationCode = QStringLiteral("APP");
        // The trailing slash is dropped, so a path starting with "/" can be appended without
        // doubling it.
        instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        instance->baseApi = QStringLiteral("11.13.18.05");
        return instance;
    }
    // The keys of the given object become column names in the SQL text, while the values are
    // bound: two columns give "?1,?2". At least one column is needed, and module_name and
    // module_api must not be among them because they are already set.
    static void addMenuPath(const Value &columns)
    {
        QStringList names;
        QStringList marks;
        SqlParams params;
        for (const auto &[column, cell] : columns.items()) {
            names.append(QString::fromStdString(column));
            params.push_back(cell);
            marks.append(QStringLiteral("?%1").arg(params.size()));
        }
        DbConnection::instance().executeOrThrow(QStringLiteral("INSERT INTO menu_path (module_name, module_api, %1) "
                                                               "VALUES ('M', 'fscmRestApi', %2)")
                                                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                                params);
    }

    TempDir m_dir;
};
