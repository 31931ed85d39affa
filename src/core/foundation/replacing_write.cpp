#include "core/foundation/replacing_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ReplacingWrite {
namespace {

// The path as the file system names it. On POSIX that is Qt's file-name encoding of the text: a
// wide string would be narrowed through the C library's locale, which fails for every non-ASCII
// name under the C locale a service or a bare shell runs in.
std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

void write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // A link to a folder is replaced like any other link; a real folder is not a file to replace.
    if (target.isDir() && !target.isSymLink())
        throw std::runtime_error(QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(path)).toStdString());
    QTemporaryFile temporary(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush())
        throw std::runtime_error(QStringLiteral("%1 cannot be written: %2")
                                     .arg(QDir::toNativeSeparators(path), temporary.errorString())
                                     .toStdString());
    temporary.close();
    // rename(2) (MoveFileEx with replacing on Windows) swaps the entry itself: a link at the path
    // is replaced, its target left alone.
    std::error_code error;
    std::filesystem::rename(nativePath(temporary.fileName()), nativePath(path), error);
    if (error)
        throw std::runtime_error(QStringLiteral("%1 cannot be replaced: %2")
                                     .arg(QDir::toNativeSeparators(path), QString::fromStdString(error.message()))
                                     .toStdString());
    // Renamed away: nothing is left for the temporary file to remove.
    temporary.setAutoRemove(false);
}

} // namespace ReplacingWrite
