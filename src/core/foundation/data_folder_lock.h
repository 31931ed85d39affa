#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

// One running copy of the app per data folder: two copies on one database each saved over what
// the other had saved, unseen. The first copy holds a lock file in the folder as long as it runs;
// a second start finds it held and stops, naming the folder. A lock that names no running process
// (a copy that crashed or was killed, a file left empty or unreadable) is taken over.
//
// The folder holds the database and its key: one that another user owns or that any user may
// write is refused before anything in it is used, since its contents, and the lock itself, would
// be theirs to change. A folder that the owner's own group may write stays allowed.
class DataFolderLock {
public:
    static inline const QString kFileName = QStringLiteral("pontum.lock");
    // A lock file that names no process (empty, garbled) is one another start is still writing
    // while it is younger than this; older, it was left by a copy that stopped mid-write.
    static constexpr qint64 kBeingWrittenMs = 2000;

    // Takes the folder's lock, or answers why it cannot.
    explicit DataFolderLock(const QString &folder);

    [[nodiscard]] bool isHeld() const { return !m_refusal; }
    // Why the lock is not held: the folder is in use by another copy, is not safe to use, or
    // cannot be locked.
    [[nodiscard]] const std::optional<QString> &refusal() const { return m_refusal; }

    // "Pontum is already running on the data folder <folder>. ..."
    [[nodiscard]] static QString inUseText(const QString &folder);

private:
    // Why the folder may not hold this user's database, if it may not.
    [[nodiscard]] static std::optional<QString> unsafeFolder(const QString &folder);
    // Whether a lock file's contents name a process that runs now, as far as this machine can tell.
    [[nodiscard]] static bool namesLiveProcess(const QByteArray &contents);
    // Takes over a lock whose contents name no running process: reads again while a lock another
    // start has just made is still being written, then removes the file only while it still reads
    // as judged. Answers whether the lock may now be taken.
    [[nodiscard]] bool takeOverLeftLock();
    // Removes the file only under its native lock, when it is still the file that read as
    // `judged` (absent: unreadable) and, when that names no process at all, was not just made.
    [[nodiscard]] bool removeIfStill(const std::optional<QByteArray> &judged) const;
    // Age of the lock file in milliseconds; absent when it cannot be read.
    [[nodiscard]] std::optional<qint64> ageMs() const;
    // Why the lock, held by another copy, cannot be taken.
    [[nodiscard]] QString heldText(const QString &folder) const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<QString> m_refusal;
};
