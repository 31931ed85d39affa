#include "core/reports/export_file.h"

#include "core/foundation/file_utils.h"
#include "core/reports/print_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcExportFile, "pontum.reports.file")

namespace ExportFile {

std::optional<QString> write(const QString &folder, const QString &documentName, const QString &extension,
                             qint64 epochMs, const QByteArray &bytes)
{
    if (folder.isEmpty()) {
        qCWarning(lcExportFile) << "No export folder is set";
        return std::nullopt;
    }
    if (!QDir().mkpath(folder)) {
        qCWarning(lcExportFile).noquote() << "The export folder cannot be made:" << folder;
        return std::nullopt;
    }
    constexpr int kNameAttempts = 1000;
    for (qint64 stamp = epochMs; stamp < epochMs + kNameAttempts; ++stamp) {
        const QString path = QDir(folder).filePath(PrintRules::fileName(documentName, stamp, extension));
        if (QFileInfo::exists(path))
            continue;
        switch (FileUtils::writeIfAbsent(path, bytes)) {
        case FileUtils::NewFileWrite::written: return path;
        case FileUtils::NewFileWrite::nameTaken: continue;
        case FileUtils::NewFileWrite::failed:
            qCWarning(lcExportFile).noquote() << "The file cannot be written:" << path;
            return std::nullopt;
        }
    }
    qCWarning(lcExportFile).noquote() << "No free file name is left in" << folder;
    return std::nullopt;
}

} // namespace ExportFile
