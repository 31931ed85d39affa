#include "support/test_database.h"

#include "core/db/app_assets.h"
#include "core/db/db_connection.h"

#include <QByteArray>

#include <optional>

namespace {

// Building the initial database takes a while: each kind is built once per test process.
QByteArray initialDatabaseBytes(InitialDatabase::Contents contents)
{
    if (contents == InitialDatabase::Contents::shipped) {
        static const QByteArray shipped = InitialDatabase::gzipped(InitialDatabase::Contents::shipped);
        return shipped;
    }
    static const QByteArray schema = InitialDatabase::gzipped(InitialDatabase::Contents::schema);
    return schema;
}

} // namespace

void useTestDatabaseIn(const QString &supportFolder, InitialDatabase::Contents contents)
{
    DbConnection &db = DbConnection::instance();
    db.setSupportFolder(supportFolder);
    db.setAssetLoader([initial = initialDatabaseBytes(contents)](const QString &path) -> std::optional<QByteArray> {
        return path == AppAssets::kInitialDatabase ? std::optional<QByteArray>(initial) : std::nullopt;
    });
}
