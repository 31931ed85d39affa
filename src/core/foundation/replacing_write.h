#pragma once

#include <QByteArray>
#include <QString>

// Writes a file that replaces whatever stands at its path: the bytes go to a temporary file beside
// it, which is then renamed over the path. A reader sees the old file or the new one, never half of
// one; a symbolic link (or any other entry that is not a folder) at the path is replaced itself,
// never written through, so a link planted in an output folder cannot send the bytes elsewhere.
namespace ReplacingWrite {

// Throws std::runtime_error with the reason (folder missing or not writable, path is a folder,
// disk full); the path is then left as it was.
void write(const QString &path, const QByteArray &bytes);

} // namespace ReplacingWrite
