#pragma once

#include <QByteArray>
#include <QString>

// Reads a file named from outside (a setting, a developer folder) only when it is a regular file,
// and never more than a cap: a named pipe would block the read for ever, and a link to a device
// such as /dev/zero would be read until memory runs out. The kind is judged on the opened file
// (where a link leads), so a swap between the check and the read changes nothing.
namespace RegularFileRead {

// Throws std::runtime_error naming the path and the reason (missing, not a regular file, larger
// than `maxBytes`, unreadable).
[[nodiscard]] QByteArray read(const QString &path, qint64 maxBytes);

} // namespace RegularFileRead
