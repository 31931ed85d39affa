#include "core/db/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace AppAssets {

std::optional<QByteArray> load(const QString &assetPath)
{
    QStringList candidates{QStringLiteral(":/") + assetPath};
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(assetPath);
    for (const QString &path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

} // namespace AppAssets
