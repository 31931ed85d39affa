#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writing a printed or exported document into the export folder.
namespace ExportFile {

struct Written {
    std::optional<QString> path; // the file written
    QString error;               // why nothing was written
};

// Writes the bytes to "<safe document name>_<ms>.<extension>" in `folder` (made when missing),
// whole or not at all, never over an existing file: a taken name moves the stamp on to the next
// free one. Answers the path, or why nothing was written (also logged).
[[nodiscard]] Written write(const QString &folder, const QString &documentName, const QString &extension,
                            qint64 epochMs, const QByteArray &bytes);

} // namespace ExportFile
