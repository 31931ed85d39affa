// Writes the database the app ships (gzip, assets/init/zandoro_erp.txt), the database definition
// file taken from it (assets/init/db_config.txt) and the sample application's standard
// configuration files (assets/init/pontum_Sample_1.txt, assets/init/mff/pontum_Sample_mff_1.txt)
// into the folder given as argument, which stands for assets/init.
#include "core/db/db_connection.h"
#include "core/db/db_definition_file.h"
#include "core/db/local_db_service.h"
#include "core/login/standard_config_writer.h"
#include "core/metadata/initial_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure leaves
// an existing file as it was. A short write counts as a failure too.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Wrong usage exits with 2, a failure while building or writing with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        if (!out.mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot create the output folder");
        // The same bytes are written out and loaded for the snapshot, so the two files cannot
        // drift apart.
        const QByteArray initial = InitialDatabase::gzipped(InitialDatabase::Contents::shipped);

        // The definition is the snapshot of exactly the database that ships.
        QTemporaryDir support;
        if (!support.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        DbConnection &connection = DbConnection::instance();
        connection.setSupportFolder(support.path());
        // Whatever asset is asked for, the loader answers with these bytes. It holds them by
        // reference, so initial must outlive its use.
        connection.setAssetLoader([&initial](const QString &) { return std::optional<QByteArray>(initial); });
        const QByteArray definition = DbDefinitionFile::encode(getDbDataAsMap());
        // The connection is a singleton that outlives this block, so it is closed before support
        // deletes its folder.
        connection.close();

        // Both contents are complete before the first write, so a failed snapshot changes no
        // output file.
        writeFile(out.filePath(QStringLiteral("zandoro_erp.txt")), initial);
        writeFile(out.filePath(QStringLiteral("db_config.txt")), definition);
        const QString assetPrefix = QStringLiteral("assets/init/");
        for (const auto &[assetPath, bytes] : StandardConfigWriter::sampleApplicationFiles()) {
            // Without this check, mid() would cut the same number of characters off an unrelated
            // path.
            if (!assetPath.startsWith(assetPrefix))
                throw std::runtime_error("the sample file " + assetPath.toStdString() + " is not under assets/init");
            // For example, assets/init/mff/pontum_Sample_mff_1.txt becomes
            // mff/pontum_Sample_mff_1.txt below the output folder.
            const QString path = out.filePath(assetPath.mid(assetPrefix.size()));
            // QSaveFile does not create folders, so one such as mff has to exist first.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw std::runtime_error("cannot create the folder of " + path.toStdString());
            writeFile(path, bytes);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "initial database: %s\n", e.what());
        return 1;
    }
    return 0;
}
