#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

// One running copy of the app per data folder: two copies on one database each saved over what
// the other had saved, unseen. The first copy holds a lock file in the folder as long as it runs;
// a second start finds it held and stops, naming the folder. The lock of a copy that ended without
// letting go (a crash, a killed process) is taken over: its process no longer runs.
class DataFolderLock {
public:
    static inline const QString kFileName = QStringLiteral("pontum.lock");

    // Takes the folder's lock, or answers why it cannot.
    explicit DataFolderLock(const QString &folder);

    [[nodiscard]] bool isHeld() const { return !m_refusal; }
    // Why the lock is not held: the folder is in use by another copy, or cannot be locked.
    [[nodiscard]] const std::optional<QString> &refusal() const { return m_refusal; }

    // "Pontum is already running on the data folder <folder>. ..."
    [[nodiscard]] static QString inUseText(const QString &folder);

private:
    std::unique_ptr<QLockFile> m_lock;
    std::optional<QString> m_refusal;
};
