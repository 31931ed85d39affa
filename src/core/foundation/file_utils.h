#pragma once

#include "core/foundation/enums.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where FileUtils finds folders. Every function answers a folder path, or absent (an empty list)
// when the platform cannot give it; tests pass their own so they never touch the user's folders.
struct FileLocations {
    // Desktops try four folders in turn; phones use their external cache or storage folders.
    enum class Road { desktop, phone };
    Road road = Road::desktop;
    std::function<std::optional<QString>()> downloads;
    std::function<std::optional<QString>()> temporary;
    std::function<std::optional<QString>()> documents;
    std::function<std::optional<QString>()> appSupport;
    // May throw where the platform has no external folders at all.
    std::function<QStringList()> externalCache;
    std::function<QStringList()> externalStorage;
    // Milliseconds since the Unix epoch.
    std::function<qint64()> clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };

    // The platform's standard folders (QStandardPaths). A folder counts only when it exists.
    [[nodiscard]] static FileLocations platform();
};

// Names and places the files the app writes for the user: exports, printed documents, saved files and
// the error log. Used on the UI thread.
class FileUtils {
public:
    enum class DesktopFolder { downloads, temporary, documents, appSupport };

    explicit FileUtils(FileLocations locations);

    // The process-wide instance on the platform's folders.
    [[nodiscard]] static FileUtils &instance();

    // The last path element of a name from outside ("../x/a.csv" -> "a.csv", backslashes count as
    // separators); absent when nothing usable is left ("", ".", "..", "dir/").
    [[nodiscard]] static std::optional<QString> baseName(const QString &fileName);

    // The name prefix of a purpose; "zandoro_generic_" without one. Prefixes ending in "_" get a stamp.
    [[nodiscard]] static QString prefixOf(std::optional<FilePurpose> purpose);
    // The file name for a purpose or a given name at a time stamp: a given name is reduced to its base
    // name (no folders, never "." or ".."); ".txt" is added when the name has no "."; a name ending in
    // "_" gets the stamp. "zandoro_log_" at 1734120000000 gives "zandoro_log_1734120000000.txt".
    [[nodiscard]] static QString fileNameFor(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName,
                                             qint64 stampMs);

    // A given name holding NUL or another control character, or a bidirectional control: refused
    // by getFileName and createFile.
    [[nodiscard]] static bool isRefusedName(const std::optional<QString> &fileName);

    // The characters that reorder how a name is shown (U+202A-202E, U+2066-2069, and the marks
    // U+200E, U+200F, U+061C): "invoice\u202Efdp.exe" shows as "invoiceexe.pdf".
    [[nodiscard]] static bool isBidiControl(QChar c);
    // The text with every bidirectional control removed.
    [[nodiscard]] static QString withoutBidiControls(QString text);

    // The full path of a new file in the first folder that can be obtained; absent when none can,
    // and when the given name is refused.
    // The path names no existing file: a taken stamp is replaced by the next free one, and a taken
    // name without a stamp gets one before its extension. The file is not created.
    [[nodiscard]] std::optional<QString> getFileName(std::optional<FilePurpose> purpose,
                                                     const std::optional<QString> &fileName = {});

    // Writes contents to a new file named as getFileName does, never replacing an existing file (the
    // bytes go to a temporary file in the same folder that is then renamed). Answers the path, or
    // absent when no folder can be obtained or the file cannot be written.
    std::optional<QString> createFile(std::optional<FilePurpose> purpose, const std::optional<QString> &fileName,
                                      const QByteArray &contents);

    // Writes contents to a new file at path through a temporary file in the same folder that is
    // then renamed, so an existing file is never replaced and no half-written file is left.
    enum class NewFileWrite { written, nameTaken, failed };
    static NewFileWrite writeIfAbsent(const QString &path, const QByteArray &contents);

    // The last folder path obtained for a desktop folder, or the text saying why it could not be.
    [[nodiscard]] QString lastFolder(DesktopFolder folder) const;

private:
    // The folder of a new file of this name: absent for a refused name or when no folder can be obtained.
    std::optional<QString> folderForNewFile(const std::optional<QString> &fileName);
    std::optional<QString> folder();
    std::optional<QString> desktopFolder();
    std::optional<QString> phoneFolder();
    std::optional<QString> freePath(const QString &folder, std::optional<FilePurpose> purpose,
                                    const std::optional<QString> &fileName, qint64 &stamp) const;

    FileLocations m_locations;
    QMap<DesktopFolder, QString> m_lastFolders;
    QStringList m_externalCache;
    QStringList m_externalStorage;
};
