#include "core/foundation/data_folder_lock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString ownerName(const QFileInfo &info)
{
    const QString name = info.owner();
    return name.isEmpty() ? QStringLiteral("user id %1").arg(info.ownerId()) : name;
}

// What a lock file names: its first line the process id, its third the machine.
struct LockInfo {
    qint64 pid = 0;
    QString host;
};

LockInfo lockInfoOf(const QByteArray &contents)
{
    const QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 3)
        return {};
    bool ok = false;
    const qint64 pid = lines[0].trimmed().toLongLong(&ok);
    return ok ? LockInfo{pid, QString::fromUtf8(lines[2])} : LockInfo{};
}

std::optional<QByteArray> contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

#ifdef Q_OS_UNIX
qint64 millisecondsSince(const timespec &then)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}
#endif

} // namespace

DataFolderLock::DataFolderLock(const QString &folder)
    : m_path(QDir(folder).filePath(kFileName))
{
    const QString shown = QDir::toNativeSeparators(folder);
    if ((m_refusal = unsafeFolder(folder)))
        return;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Held as long as the copy runs, however long: only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    if (m_lock->error() == QLockFile::LockFailedError && takeOverLeftLock() && m_lock->tryLock(0))
        return;
    if (m_lock->error() == QLockFile::LockFailedError)
        m_refusal = heldText(shown);
    else
        m_refusal = QStringLiteral("The data folder %1 cannot be locked for this copy of Pontum: check that it can be written.")
                        .arg(shown);
}

QString DataFolderLock::inUseText(const QString &folder)
{
    return QStringLiteral("Pontum is already running on the data folder %1. Use that window, or close it and start "
                          "Pontum again.")
        .arg(folder);
}

std::optional<QString> DataFolderLock::unsafeFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (info.ownerId() != ::geteuid())
        return QStringLiteral("The data folder %1 belongs to another user (%2): its database and key would be theirs "
                              "to change. Use a data folder of your own.")
            .arg(shown, ownerName(info));
    if (info.permissions() & QFileDevice::WriteOther)
        return QStringLiteral("The data folder %1 can be written by every user of this computer: its database and key "
                              "would be theirs to change. Make it writable by you alone (chmod o-w %1) and start "
                              "Pontum again.")
            .arg(shown);
#else
    Q_UNUSED(folder);
#endif
    return std::nullopt;
}

bool DataFolderLock::namesLiveProcess(const QByteArray &contents)
{
    const LockInfo info = lockInfoOf(contents);
    // An empty or garbled file names no process at all.
    if (info.pid <= 0)
        return false;
    // A copy on another machine sharing the folder cannot be seen from here: it counts as running.
    if (info.host != QSysInfo::machineHostName())
        return true;
#ifdef Q_OS_UNIX
    return !(::kill(pid_t(info.pid), 0) != 0 && errno == ESRCH);
#else
    return true;
#endif
}

bool DataFolderLock::takeOverLeftLock()
{
    QDeadlineTimer patience(kBeingWrittenMs + 500);
    for (;;) {
        const std::optional<QByteArray> judged = contentsOf(m_path);
        if (!QFileInfo::exists(m_path))
            return true;
        if (judged && namesLiveProcess(*judged))
            return false;
        // Another start makes its lock file first and writes into it after: a young file that
        // names no process is one being written, never one to remove.
        const bool namesNone = !judged || lockInfoOf(*judged).pid <= 0;
        if (namesNone && ageMs().value_or(0) < kBeingWrittenMs) {
            if (patience.hasExpired())
                return false;
            QThread::msleep(20);
            continue;
        }
        return removeIfStill(judged);
    }
}

bool DataFolderLock::removeIfStill(const std::optional<QByteArray> &judged) const
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(m_path);
    if (!judged) {
        // A file this user cannot read is no lock of a copy of this user's (theirs are always
        // readable to them): removing it needs only the folder, which is this user's own.
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    // A copy that holds the lock holds its native lock too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat byHandle {};
    struct stat byPath {};
    if (::fstat(fd, &byHandle) != 0 || ::stat(path.constData(), &byPath) != 0 || byHandle.st_dev != byPath.st_dev
        || byHandle.st_ino != byPath.st_ino)
        return false;
    QByteArray now;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        now.append(chunk, n);
    // Another start may have removed the left file and made its own meanwhile: that one reads
    // otherwise, or is young.
    if (now != *judged)
        return false;
    if (lockInfoOf(now).pid <= 0 && millisecondsSince(byHandle.st_mtim) < kBeingWrittenMs)
        return false;
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
#else
    Q_UNUSED(judged);
    return m_lock->removeStaleLockFile();
#endif
}

std::optional<qint64> DataFolderLock::ageMs() const
{
    const QDateTime modified = QFileInfo(m_path).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified.msecsTo(QDateTime::currentDateTime());
}

QString DataFolderLock::heldText(const QString &folder) const
{
    const QFileInfo info(m_path);
#ifdef Q_OS_UNIX
    if (info.exists() && info.ownerId() != ::geteuid()) {
        qint64 pid = 0;
        QString host;
        QString app;
        (void)m_lock->getLockInfo(&pid, &host, &app);
        return QStringLiteral("The data folder %1 is locked by another user, %2 (process %3 on %4). If that user "
                              "runs no copy of Pontum there, remove the file %5 and start Pontum again.")
            .arg(folder, ownerName(info), QString::number(pid), host, QDir::toNativeSeparators(m_path));
    }
#endif
    return inUseText(folder);
}
