#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writing a printed or exported document into the export folder.
namespace ExportFile {

// Writes the bytes to "<safe document name>_<ms>.<extension>" in `folder` (made when missing),
// whole or not at all, never over an existing file: a taken name moves the stamp on to the next
// free one. Answers the path, or absent when nothing was written (the reason is logged).
[[nodiscard]] std::optional<QString> write(const QString &folder, const QString &documentName, const QString &extension,
                                           qint64 epochMs, const QByteArray &bytes);

} // namespace ExportFile
