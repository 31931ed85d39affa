/*
 * Picks a folder and an unused name for a new file and, on request, writes it. getFileName and
 * createFile share one path: folderForNewFile turns away a refused name and asks desktopFolder or
 * phoneFolder, then freePath steps a clock stamp until fileNameFor yields a name that does not
 * exist. createFile goes on to writeIfAbsent and asks for another name when that one was taken in
 * between. The stamp is passed to freePath by reference, so a retry continues from it. Folder
 * results stay in the object: a path or message per desktop folder, and the phone folder lists.
 */
#include "core/foundation/file_utils.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// How many taken names are skipped before giving up on a folder.
constexpr int kNameAttempts = 1000;

std::optional<QString> existingFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    // writableLocation may answer an empty string, or a path that has not been created yet; both
    // count as absent, so desktopFolder moves on to its next candidate.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> reducedName(const std::optional<QString> &fileName)
{
    // A given name with nothing usable in it, such as "dir/", ends up the same as no name at all,
    // and baseNameOf then falls back to the purpose's prefix.
    return fileName ? FileUtils::baseName(*fileName) : std::nullopt;
}

QString baseNameOf(std::optional<FilePurpose> purpose, const std::optional<QString> &reduced)
{
    return reduced ? *reduced : FileUtils::prefixOf(purpose);
}

// "notes.txt" -> "notes_<stamp>.txt": a second file of a name without a stamp.
QString withStampBeforeExtension(const QString &name, qint64 stamp)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stampText = QLatin1Char('_') + QString::number(stamp);
    // A leading dot starts no extension and -1 means no dot, so both get the stamp at the end:
    // ".env" at 5 gives ".env_5". With several dots the last one counts: "a.tar.gz" gives
    // "a.tar_5.gz".
    if (dot <= 0)
        return name + stampText;
    return name.left(dot) + stampText + name.mid(dot);
}

QString failureText(FileUtils::DesktopFolder folder)
{
    switch (folder) {
    case FileUtils::DesktopFolder::downloads:
        return QStringLiteral("Failed to get downloads directory: not available");
    case FileUtils::DesktopFolder::temporary:
        return QStringLiteral("Failed to get temp directory: not available");
    case FileUtils::DesktopFolder::documents:
        return QStringLiteral("Failed to get documents directory: not available");
    case FileUtils::DesktopFolder::appSupport:
        return QStringLiteral("Failed to get app support directory: not available");
    }
    return {};
}

} // namespace

FileLocations FileLocations::platform()
{
    FileLocations locations;
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    locations.road = Road::phone;
#else
    locations.road = Road::desktop;
#endif
    locations.downloads = [] { return existingFolder(QStandardPaths::DownloadLocation); };
    locations.temporary = [] { return existingFolder(QStandardPaths::TempLocation); };
    locations.documents = [] { return existingFolder(QStandardPaths::DocumentsLocation); };
    locations.appSupport = [] { return existingFolder(QStandardPaths::AppDataLocation); };
#if defined(Q_OS_IOS)
    locations.externalCache = []() -> QStringList { throw std::runtime_error("no external folders on this platform"); };
    locations.externalStorage = locations.externalCache;
#else
    // standardLocations puts the writable folder first, and phoneFolder takes the first entry.
    locations.externalCache = [] { return QStandardPaths::standardLocations(QStandardPaths::CacheLocation); };
    locations.externalStorage = [] { return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation); };
#endif
    return locations;
}

FileUtils::FileUtils(FileLocations locations) : m_locations(std::move(locations)) {}

FileUtils &FileUtils::instance()
{
    static FileUtils utils(FileLocations::platform());
    return utils;
}

std::optional<QString> FileUtils::baseName(const QString &fileName)
{
    // A name from outside never chooses the folder: only its last path element is kept.
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // lastIndexOf answers -1 without a separator, so mid(0) keeps the whole name. Backslashes have
    // to become slashes first, or "x\a.csv" would pass as one element.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return name;
}

QString FileUtils::prefixOf(std::optional<FilePurpose> purpose)
{
    if (!purpose)
        return QStringLiteral("zandoro_generic_");
    // The ending decides how freePath makes names differ: "zandoro_export_" takes the stamp at
    // once, while "zandoro_export_config" stays plain until that name is taken.
    switch (*purpose) {
    case FilePurpose::Export:
        return QStringLiteral("zandoro_export_");
    case FilePurpose::ExportConfig:
        return QStringLiteral("zandoro_export_config");
    case FilePurpose::ExportConfigLocal:
        return QStringLiteral("zandoro_export_local_config");
    case FilePurpose::ExportConfigEbs:
        return QStringLiteral("zandoro_export_ebs_config");
    case FilePurpose::ExportConfigOracle:
        return QStringLiteral("zandoro_export_oracle_config");
    case FilePurpose::ExportConfigSAP:
        return QStringLiteral("zandoro_export_sap_config");
    case FilePurpose::ExportConfigD365:
        return QStringLiteral("zandoro_export_d365_config");
    case FilePurpose::ExportConfigD365BC:
        return QStringLiteral("zandoro_export_d365bc_config");
    case FilePurpose::ExportConfigServiceNow:
        return QStringLiteral("zandoro_export_snow_config");
    case FilePurpose::WriteLog:
        return QStringLiteral("zandoro_log_");
    case FilePurpose::SaveFile:
        return QStringLiteral("f_");
    }
    return QStringLiteral("zandoro_generic_");
}

QString FileUtils::fileNameFor(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName,
                               qint64 stampMs)
{
    const std::optional<QString> reduced = reducedName(fileName);
    QString name = baseNameOf(purpose, reduced);
    // Decided from the given name alone, so a prefix gets ".txt". At stamp 1000, "report_" becomes
    // "report_1000.txt", but "v1.2_" becomes "v1.2_1000" since it already has a dot.
    const bool addExtension = !reduced || !reduced->contains(QLatin1Char('.'));
    if (name.endsWith(QLatin1Char('_')))
        name += QString::number(stampMs);
    if (addExtension)
        name += QStringLiteral(".txt");
    return name;
}

std::optional<QString> FileUtils::freePath(const QString &folder, std::optional<FilePurpose> purpose,
                                           const std::optional<QString> &fileName, qint64 &stamp) const
{
    // Tested on the name before stamp and extension are added, since "f_" no longer ends in "_"
    // once it is "f_1000.txt".
    const bool stamped = baseNameOf(purpose, reducedName(fileName)).endsWith(QLatin1Char('_'));
    // With "notes.txt" at stamp 1000, the first pass tries the plain name and the second
    // "notes_1001.txt"; a stamped prefix goes from "f_1000.txt" to "f_1001.txt". On success the
    // caller's stamp is left at the value that gave the free name.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++stamp) {
        QString name = fileNameFor(purpose, fileName, stamp);
        if (attempt > 0 && !stamped)
            name = withStampBeforeExtension(name, stamp);
        // Joined by hand: QDir::filePath takes a name starting with ":" for a resource path and
        // answers it alone, outside the folder.
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

bool FileUtils::isRefusedName(const std::optional<QString> &fileName)
{
    // A NUL ends the name early in the file system; other control characters hide what a listing
    // shows or what a log line says.
    // Bidirectional controls make a listing show another extension than the file has.
    return fileName && std::any_of(fileName->cbegin(), fileName->cend(), [](QChar c) {
               // The category test adds the controls U+0080 to U+009F, which the two comparisons
               // miss. An absent name is not refused: the prefix is used instead.
               return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control
                      || isBidiControl(c);
           });
}

bool FileUtils::isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

QString FileUtils::withoutBidiControls(QString text)
{
    text.removeIf([](QChar c) { return isBidiControl(c); });
    return text;
}

std::optional<QString> FileUtils::getFileName(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName)
{
    const std::optional<QString> dir = folderForNewFile(fileName);
    if (!dir)
        return std::nullopt;
    qint64 stamp = m_locations.clockMs();
    return freePath(*dir, purpose, fileName, stamp);
}

std::optional<QString> FileUtils::createFile(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName,
                                             const QByteArray &contents)
{
    const std::optional<QString> dir = folderForNewFile(fileName);
    if (!dir)
        return std::nullopt;
    qint64 stamp = m_locations.clockMs();
    // Each round after a lost race starts one stamp later. freePath checks the disk again, so a
    // plain name that is now taken gets a stamp; other failures end the loop at once.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++stamp) {
        const std::optional<QString> path = freePath(*dir, purpose, fileName, stamp);
        if (!path)
            return std::nullopt;
        const NewFileWrite written = writeIfAbsent(*path, contents);
        if (written == NewFileWrite::written)
            return path;
        if (written == NewFileWrite::failed)
            return std::nullopt;
    }
    return std::nullopt;
}

FileUtils::NewFileWrite FileUtils::writeIfAbsent(const QString &path, const QByteArray &contents)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.dir().filePath(QStringLiteral(".pontum_new_XXXXXX")));
    // flush brings out a write error, such as a full disk, before the final name exists. On this
    // early return auto-removal is still on, so the partial file goes with the object.
    if (!temporary.open() || temporary.write(contents) != contents.size() || !temporary.flush())
        return NewFileWrite::failed;
    // A renamed temporary file would still be removed with the object; keep it and clean up by hand.
    temporary.setAutoRemove(false);
    // The rename never replaces a file: when another writer took the name meanwhile, the caller
    // tries the next name.
    if (temporary.rename(path))
        return NewFileWrite::written;
    QFile::remove(temporary.fileName());
    // The failed rename gives only false, so the target's presence decides: nameTaken makes
    // createFile try again, failed makes it give up.
    return QFileInfo::exists(path) ? NewFileWrite::nameTaken : NewFileWrite::failed;
}

// Empty for a folder that desktopFolder has not tried yet, such as those after the first success.
QString FileUtils::lastFolder(DesktopFolder folder) const { return m_lastFolders.value(folder); }

std::optional<QString> FileUtils::folderForNewFile(const std::optional<QString> &fileName)
{
    // A refused name is turned away before any folder is looked up.
    if (isRefusedName(fileName))
        return std::nullopt;
    return folder();
}

std::optional<QString> FileUtils::folder()
{
    return m_locations.road == FileLocations::Road::desktop ? desktopFolder() : phoneFolder();
}

std::optional<QString> FileUtils::desktopFolder()
{
    const std::pair<DesktopFolder, const std::function<std::optional<QString>()> *> order[] = {
        {DesktopFolder::downloads, &m_locations.downloads},
        {DesktopFolder::temporary, &m_locations.temporary},
        {DesktopFolder::documents, &m_locations.documents},
        {DesktopFolder::appSupport, &m_locations.appSupport},
    };
    for (const auto &[which, obtain] : order) {
        const std::optional<QString> path = *obtain ? (*obtain)() : std::nullopt;
        if (path && !path->isEmpty()) {
            m_lastFolders[which] = *path;
            return path;
        }
        // Replaces a path remembered from an earlier call, so lastFolder tells of the latest try.
        // Entries after the folder that succeeds are left as they were.
        m_lastFolders[which] = failureText(which);
    }
    return std::nullopt;
}

std::optional<QString> FileUtils::phoneFolder()
{
    // A non-empty list is kept for the object's life; an empty one is asked for again on the next
    // call. Both lists are filled before choosing, and an exception from either function leaves
    // through getFileName or createFile.
    if (m_externalCache.isEmpty() && m_locations.externalCache)
        m_externalCache = m_locations.externalCache();
    if (m_externalStorage.isEmpty() && m_locations.externalStorage)
        m_externalStorage = m_locations.externalStorage();
    if (!m_externalCache.isEmpty())
        return m_externalCache.first();
    if (!m_externalStorage.isEmpty())
        return m_externalStorage.first();
    return std::nullopt;
}
