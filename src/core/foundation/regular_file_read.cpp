/*
 * Opens a file, refuses anything but a regular one and gathers its bytes up to a cap. On Unix the
 * descriptor is opened first and then examined; elsewhere the path is examined before opening.
 * Both routes share the size check and read loop.
 */
#include "core/foundation/regular_file_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFileRead {

namespace {

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    // Both arguments go into one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    throw std::runtime_error(QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
}

} // namespace

QByteArray read(const QString &path, qint64 maxBytes)
{
    QFile file;
#if defined(Q_OS_UNIX)
    // Non-blocking: opening a named pipe for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(path, QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        fail(path, QStringLiteral("is not a regular file"));
    }
    // From here `file` owns the descriptor and closes it on every return or throw; only a failed
    // open leaves that to us.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(path, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    }
#else
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("cannot be read: it does not exist"));
    if (!info.isFile())
        fail(path, QStringLiteral("is not a regular file"));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot be read: %1").arg(file.errorString()));
#endif
    if (file.size() > maxBytes)
        fail(path, QStringLiteral("is larger than %1 bytes").arg(maxBytes));
    // The file may grow while it is read: read in pieces and stop one byte past the cap.
    QByteArray bytes;
    // Only a hint: the loop reads until end of file, whatever size was reported.
    bytes.reserve(qsizetype(file.size()));
    char piece[64 * 1024];
    for (;;) {
        const qint64 got = file.read(piece, qint64(sizeof piece));
        if (got < 0)
            fail(path, QStringLiteral("cannot be read: %1").arg(file.errorString()));
        if (got == 0)
            break;
        bytes.append(piece, qsizetype(got));
        // With a cap of 100000, a first piece of 65536 passes; a second full one makes 131072 and
        // throws.
        if (bytes.size() > maxBytes)
            fail(path, QStringLiteral("is larger than %1 bytes").arg(maxBytes));
    }
    return bytes;
}

} // namespace RegularFileRead
