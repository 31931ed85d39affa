#include "core/foundation/data_folder_lock.h"

#include <QDir>

DataFolderLock::DataFolderLock(const QString &folder)
    : m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(kFileName)))
{
    // Held as long as the copy runs, however long: only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    if (m_lock->error() == QLockFile::LockFailedError)
        m_refusal = inUseText(QDir::toNativeSeparators(folder));
    else
        m_refusal = QStringLiteral("The data folder %1 cannot be locked for this copy of Pontum: check that it can be written.")
                        .arg(QDir::toNativeSeparators(folder));
}

QString DataFolderLock::inUseText(const QString &folder)
{
    return QStringLiteral("Pontum is already running on the data folder %1. Use that window, or close it and start "
                          "Pontum again.")
        .arg(folder);
}
