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
    // Whether the lock file names a process that runs now, as far as this machine can tell.
    [[nodiscard]] bool namesLiveProcess() const;
    // Removes a lock that names no running process, so that it can be taken.
    void removeLeftLock();
    // Why the lock, held by another copy, cannot be taken.
    [[nodiscard]] QString heldText(const QString &folder) const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<QString> m_refusal;
};
