/*
 * Turns a byte array and a document name into a new file in the export folder. Each outcome is a
 * Written: a path on success, or a reason that failed() has also logged. The folder is made first,
 * then names are tried with rising millisecond stamps.
 */
#include "core/reports/export_file.h"

#include "core/foundation/file_utils.h"
#include "core/reports/print_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcExportFile, "pontum.reports.file")

namespace ExportFile {

namespace {

Written failed(const QString &reason)
{
    qCWarning(lcExportFile).noquote() << reason;
    return {std::nullopt, reason};
}

} // namespace

Written write(const QString &folder, const QString &documentName, const QString &extension, qint64 epochMs,
              const QByteArray &bytes)
{
    if (folder.isEmpty())
        return failed(QStringLiteral("No export folder is set"));
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("The export folder cannot be made: ") + folder);
    constexpr int kNameAttempts = 1000;
    // With epochMs 5000 the stamps 5000 to 5999 are tried. The exists() test only spares a write;
    // a name taken in between comes back as nameTaken and moves on too.
    for (qint64 stamp = epochMs; stamp < epochMs + kNameAttempts; ++stamp) {
        const QString path = QDir(folder).filePath(PrintRules::fileName(documentName, stamp, extension));
        if (QFileInfo::exists(path))
            continue;
        switch (FileUtils::writeIfAbsent(path, bytes)) {
        case FileUtils::NewFileWrite::written: return {path, QString()};
        case FileUtils::NewFileWrite::nameTaken: continue;
        case FileUtils::NewFileWrite::failed: return failed(QStringLiteral("The file cannot be written: ") + path);
        }
    }
    return failed(QStringLiteral("No free file name is left in ") + folder);
}

} // namespace ExportFile
