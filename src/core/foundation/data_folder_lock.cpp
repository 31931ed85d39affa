#include "core/foundation/data_folder_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace {

QString ownerName(const QFileInfo &info)
{
    const QString name = info.owner();
    return name.isEmpty() ? QStringLiteral("user id %1").arg(info.ownerId()) : name;
}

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
    if (m_lock->error() == QLockFile::LockFailedError && !namesLiveProcess()) {
        removeLeftLock();
        if (m_lock->tryLock(0))
            return;
    }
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

bool DataFolderLock::namesLiveProcess() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    // An empty, unreadable or garbled file names no process at all.
    if (!m_lock->getLockInfo(&pid, &host, &app) || pid <= 0)
        return false;
    // A copy on another machine sharing the folder cannot be seen from here: it counts as running.
    if (host != QSysInfo::machineHostName())
        return true;
#ifdef Q_OS_UNIX
    return !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
#else
    return true;
#endif
}

void DataFolderLock::removeLeftLock()
{
    // Qt removes a lock only after locking the file natively, which a copy that holds it prevents;
    // it cannot do so for a file this user may not open for writing (another user's, or one made
    // unreadable). Such a file is no lock of a copy of this user's: removing it needs only the
    // folder, which is this user's own.
    if (!m_lock->removeStaleLockFile() && !QFileInfo(m_path).isWritable())
        QFile::remove(m_path);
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
