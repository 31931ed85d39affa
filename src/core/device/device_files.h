#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One entry of a device folder: a file or a folder, with the file's bytes once read for an upload.
struct FileDetails {
    QString fileName; // the entry's path as the listing gives it, the same text as filePath
    QString filePath;
    bool isDirectory = false;
    QString iconData; // "folder" or "file_copy"
    qint64 size = 0;
    QByteArray bytes;
};

// Chooses the folder where browsing starts and keeps the platform's standard folders once known.
// One per process.
class DeviceDirectory {
public:
    enum class Platform { desktop, iOS, android, other };
    enum class Folder { temporary, downloads, support, documents };

    // Where the platform's folders come from; a source that throws is a failed request.
    struct Sources {
        std::function<std::optional<QString>(Folder)> folder;
        std::function<QStringList()> externalStorage;
        std::function<QStringList()> externalCache;
    };

    [[nodiscard]] static DeviceDirectory &instance();
    // The platform and its folder sources (tests); forgets what was known. Without sources, the
    // running platform's standard locations.
    void setPlatform(Platform platform, Sources sources = {});

    // The starting folder, or none when the platform gives none.
    [[nodiscard]] std::optional<QString> getInitialFileDirectory();

    std::optional<QString> temporaryDirectory;
    std::optional<QString> downloadsDirectory;
    std::optional<QString> supportDirectory;
    std::optional<QString> documentsDirectory;
    std::optional<QStringList> externalStorageDirectories;
    std::optional<QStringList> externalCacheDirectories;

private:
    DeviceDirectory();
    void getSetDesktopDirectories();
    void getSetMobileDirectories();
    std::optional<QString> ask(Folder folder);

    Platform m_platform;
    Sources m_sources;
};

// Walking the folders of the device: listing, the offered folder texts and the history.
namespace FolderBrowsing {

// The entries of a folder in the file system's order, folders and files mixed, hidden ones
// included; none when the folder cannot be listed. A Windows path (with a backslash) is listed
// with a trailing backslash.
[[nodiscard]] std::optional<QList<FileDetails>> listFolder(const QString &folder);

// The folder texts "Change Folder" offers for a folder: each prefix of a backslash path ending
// in a backslash (C:\ , C:\Users\ , ...), appended to `known` when new. Forward-slash paths add none.
void addFolderPaths(const QString &currentFolder, QStringList &known);

// An entry's label: its path after the last backslash (the whole path when it has none).
[[nodiscard]] QString labelOf(const QString &filePath);

// Where the browser is and where it has been.
class History {
public:
    explicit History(QString start);

    [[nodiscard]] QString current() const { return m_current; }
    [[nodiscard]] const QStringList &visited() const { return m_visited; }
    [[nodiscard]] QString start() const { return m_start; }

    void openFolder(const QString &folder);          // a tapped folder or a "Change Folder" choice
    void submitTyped(const QString &folder);         // typed into "Current Folder"
    void lastFolderFromList();                       // "Last Folder" under a listing
    void lastFolderFromEmpty();                      // "Last Folder" on the "No files found." card
    void home();                                     // "Home Folder"

private:
    QString m_start;
    QString m_current;
    QStringList m_visited;
};

} // namespace FolderBrowsing
