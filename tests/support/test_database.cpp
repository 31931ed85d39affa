#include "support/test_database.h"

#include "core/db/app_assets.h"
#include "core/db/db_connection.h"
#include "core/login/standard_config_writer.h"

#include <QByteArray>

#include <map>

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
    // The shipped database comes with the sample application's standard configuration files.
    std::map<QString, QByteArray> files;
    if (contents == InitialDatabase::Contents::shipped) {
        static const std::map<QString, QByteArray> sample = StandardConfigWriter::sampleApplicationFiles();
        files = sample;
    }
    files[AppAssets::kInitialDatabase] = initialDatabaseBytes(contents);
    db.setAssetLoader([files = std::move(files)](const QString &path) -> std::optional<QByteArray> {
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional<QByteArray>(found->second);
    });
}
