/*
 * Finds the folder where browsing starts, lists a folder's entries and tracks the folders walked
 * through. The starting folder depends on the platform kept in the one DeviceDirectory: desktop
 * and other store the answers in its optional fields and ask again only for what is still unknown,
 * while iOS and Android ask on each call. Every single-folder request passes through ask, so
 * sources given to setPlatform replace the standard locations. The FolderBrowsing functions work
 * on plain path texts, where a backslash marks a Windows path, and History alone keeps state
 * there.
 */
#include "core/device/device_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcDeviceFiles, "pontum.device.files")

namespace {

// Decided at compile time. Android is tested before Linux because Qt defines Q_OS_LINUX on Android
// too, so the other order would make a phone a desktop.
DeviceDirectory::Platform runningPlatform()
{
#if defined(Q_OS_IOS)
    return DeviceDirectory::Platform::iOS;
#elif defined(Q_OS_ANDROID)
    return DeviceDirectory::Platform::android;
#elif defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return DeviceDirectory::Platform::desktop;
#else
    return DeviceDirectory::Platform::other;
#endif
}

std::optional<QString> standardFolder(DeviceDirectory::Folder folder)
{
    QStandardPaths::StandardLocation location = QStandardPaths::TempLocation;
    switch (folder) {
    case DeviceDirectory::Folder::temporary:
        location = QStandardPaths::TempLocation;
        break;
    case DeviceDirectory::Folder::downloads:
        location = QStandardPaths::DownloadLocation;
        break;
    case DeviceDirectory::Folder::support:
        location = QStandardPaths::AppDataLocation;
        break;
    case DeviceDirectory::Folder::documents:
        location = QStandardPaths::DocumentsLocation;
        break;
    }
    // writableLocation answers an empty string when it can determine no location. That becomes
    // none here, so callers never take an empty path for a folder.
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

DeviceDirectory::DeviceDirectory() : m_platform(runningPlatform()) {}

DeviceDirectory &DeviceDirectory::instance()
{
    static DeviceDirectory directory;
    return directory;
}

// The stored folders must go together with the old sources: a field that is already set is not
// asked for again, so it would keep answering for the former platform.
void DeviceDirectory::setPlatform(Platform platform, Sources sources)
{
    m_platform = platform;
    m_sources = std::move(sources);
    temporaryDirectory.reset();
    downloadsDirectory.reset();
    supportDirectory.reset();
    documentsDirectory.reset();
    externalStorageDirectories.reset();
    externalCacheDirectories.reset();
}

std::optional<QString> DeviceDirectory::ask(Folder folder)
{
    return m_sources.folder ? m_sources.folder(folder) : standardFolder(folder);
}

void DeviceDirectory::getSetDesktopDirectories()
{
    // Asked in this order, each only while unknown; a failed request ends the round.
    const std::pair<Folder, std::optional<QString> *> folders[] = {
        {Folder::downloads, &downloadsDirectory},
        {Folder::temporary, &temporaryDirectory},
        {Folder::documents, &documentsDirectory},
        {Folder::support, &supportDirectory},
    };
    for (const auto &[folder, known] : folders) {
        // A source may also answer none without throwing. That field stays unknown and is asked
        // again on the next call, while the round goes on.
        if (*known)
            continue;
        try {
            *known = ask(folder);
        } catch (const std::exception &e) {
            qCWarning(lcDeviceFiles) << "Device folders:" << e.what();
            return;
        }
    }
}

// An empty list counts as unknown and is requested again, unlike a filled one. If the storage
// request throws, the cache request is skipped and a storage list never obtained stays absent,
// which the caller tells apart from an empty one.
void DeviceDirectory::getSetMobileDirectories()
{
    try {
        if (!externalStorageDirectories || externalStorageDirectories->isEmpty())
            externalStorageDirectories = m_sources.externalStorage ? m_sources.externalStorage() : QStringList();
        if (!externalCacheDirectories || externalCacheDirectories->isEmpty())
            externalCacheDirectories = m_sources.externalCache ? m_sources.externalCache() : QStringList();
    } catch (const std::exception &e) {
        qCWarning(lcDeviceFiles) << "Device folders:" << e.what();
    }
}

// Requests that throw a std::exception end as none or as whatever was already known, so the caller
// needs no handler for them.
std::optional<QString> DeviceDirectory::getInitialFileDirectory()
{
    switch (m_platform) {
    case Platform::desktop:
        getSetDesktopDirectories();
        // The temporary folder first, then downloads, support and documents.
        for (const std::optional<QString> *known :
             {&temporaryDirectory, &downloadsDirectory, &supportDirectory, &documentsDirectory})
            if (*known)
                return *known;
        return std::nullopt;
    case Platform::iOS:
        try {
            return ask(Folder::documents);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    case Platform::android:
        try {
            const std::optional<QString> support = ask(Folder::support);
            if (!support)
                return std::nullopt;
            // absolutePath drops the last part of the path, so the start is the parent of the
            // support folder: /data/app/files gives /data/app.
            return QFileInfo(*support).absolutePath();
        } catch (const std::exception &) {
            return std::nullopt;
        }
    case Platform::other:
        getSetMobileDirectories();
        if (!externalStorageDirectories)
            return std::nullopt;
        if (!externalStorageDirectories->isEmpty())
            return externalStorageDirectories->front();
        if (externalCacheDirectories && !externalCacheDirectories->isEmpty())
            return externalCacheDirectories->front();
        return std::nullopt;
    }
    return std::nullopt;
}

namespace FolderBrowsing {

// The path is tested before iterating because a QDirIterator over a missing folder just yields
// nothing, which would look like an empty folder. An empty list therefore means the folder was
// readable and had no entries.
std::optional<QList<FileDetails>> listFolder(const QString &folder)
{
    QString listed = folder;
    if (listed.contains(QLatin1Char('\\')))
        listed += QLatin1Char('\\');
    const QFileInfo info(listed);
    if (listed.isEmpty() || !info.isDir() || !info.isReadable()) {
        qCWarning(lcDeviceFiles) << "Cannot list the folder" << folder;
        return std::nullopt;
    }
    QList<FileDetails> entries;
    QDirIterator it(listed, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        FileDetails details;
        details.fileName = entry.filePath();
        details.filePath = entry.filePath();
        details.isDirectory = entry.isDir();
        details.iconData = details.isDirectory ? QStringLiteral("folder") : QStringLiteral("file_copy");
        details.size = entry.size();
        entries.append(std::move(details));
    }
    return entries;
}

void addFolderPaths(const QString &currentFolder, QStringList &known)
{
    if (!currentFolder.contains(QLatin1Char('\\')))
        return;
    QString prefix;
    for (const QString &part : currentFolder.split(QLatin1Char('\\'))) {
        prefix += part + QLatin1Char('\\');
        while (prefix.contains(QStringLiteral("\\\\")))
            prefix.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (!known.contains(prefix))
            known << prefix;
    }
}

// C:\Users\a.txt gives a.txt, and a path ending in a backslash gives an empty label.
QString labelOf(const QString &filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? filePath : filePath.mid(slash + 1);
}

// The start is also the first visited entry. The members are initialised in declaration order, so
// the move must stay with the last of them or the others would copy an emptied string.
History::History(QString start) : m_start(start), m_current(start), m_visited{std::move(start)} {}

void History::openFolder(const QString &folder)
{
    m_current = folder;
    m_visited << folder;
}

// Records the folder being left, not the typed one, whereas openFolder records the folder entered.
// From B with visited S, B, typing X gives S, B, B, and lastFolderFromList then drops one B and
// returns to B.
void History::submitTyped(const QString &folder)
{
    m_visited << m_current;
    m_current = folder;
}

// The first entry is never removed, so the list keeps at least one folder and back() is valid.
void History::lastFolderFromList()
{
    if (m_visited.size() <= 1) {
        m_current = m_start;
        return;
    }
    m_visited.removeLast();
    m_current = m_visited.back();
}

// Reads the entry before the last and leaves the list as it is: with S, A, B it goes to A, and a
// second call gives A again.
void History::lastFolderFromEmpty()
{
    m_current = m_visited.size() < 2 ? m_start : m_visited[m_visited.size() - 2];
}

void History::home()
{
    m_current = m_start;
}

} // namespace FolderBrowsing
