#include "core/foundation/db_zip_file.h"

#include "core/foundation/file_utils.h"
#include "core/foundation/gzip_codec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace CommonUtils {

void createDbZipFile(const QString &name, const QString &folder)
{
    const std::optional<QString> base = FileUtils::baseName(name);
    if (!base)
        throw std::runtime_error("createDbZipFile: no usable database name");
    const QDir dir(folder);

    QFile database(dir.filePath(*base + QStringLiteral(".db")));
    if (!database.open(QIODevice::ReadOnly))
        throw std::runtime_error("createDbZipFile: cannot read " + database.fileName().toStdString() + ": " +
                                 database.errorString().toStdString());
    const QByteArray packed = gzip::compress(database.readAll());

    QSaveFile out(dir.filePath(*base + QStringLiteral(".txt")));
    if (!out.open(QIODevice::WriteOnly) || out.write(packed) != packed.size() || !out.commit())
        throw std::runtime_error("createDbZipFile: cannot write " + out.fileName().toStdString() + ": " +
                                 out.errorString().toStdString());
}

} // namespace CommonUtils
