#include "core/foundation/file_utils.h"
#include "support/file_bytes.h"
#include "support/printers.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kNow = 1734120000000;

// Desktop folders inside a temporary folder; each can be switched off to play a platform that
// cannot give it.
struct Folders {
    TempDir root;
    bool downloads = true, temporary = true, documents = true, appSupport = true;

    FileLocations locations()
    {
        FileLocations l;
        l.road = FileLocations::Road::desktop;
        auto folder = [this](const bool *on, const char *name) {
            return [this, on, name]() -> std::optional<QString> {
                if (!*on)
                    return std::nullopt;
                return root.subdir(QString::fromLatin1(name));
            };
        };
        l.downloads = folder(&downloads, "Downloads");
        l.temporary = folder(&temporary, "tmp");
        l.documents = folder(&documents, "Documents");
        l.appSupport = folder(&appSupport, "support");
        l.clockMs = [] { return kNow; };
        return l;
    }
};

} // namespace

TEST(FileNames, NameFromPurposeOrGivenName)
{
    struct Case {
        std::optional<FilePurpose> purpose;
        std::optional<QString> fileName;
        QString expected;
    };
    const std::vector<Case> cases = {
        {FilePurpose::Export, std::nullopt, QStringLiteral("zandoro_export_1734120000000.txt")},
        {FilePurpose::WriteLog, std::nullopt, QStringLiteral("zandoro_log_1734120000000.txt")},
        {FilePurpose::SaveFile, std::nullopt, QStringLiteral("f_1734120000000.txt")},
        {std::nullopt, std::nullopt, QStringLiteral("zandoro_generic_1734120000000.txt")},
        {FilePurpose::ExportConfigLocal, std::nullopt, QStringLiteral("zandoro_export_local_config.txt")},
        {FilePurpose::ExportConfigServiceNow, std::nullopt, QStringLiteral("zandoro_export_snow_config.txt")},
        {FilePurpose::ExportConfigD365BC, std::nullopt, QStringLiteral("zandoro_export_d365bc_config.txt")},
        {FilePurpose::Export, QStringLiteral("report_1.pdf"), QStringLiteral("report_1.pdf")},
        {FilePurpose::Export, QStringLiteral("notes"), QStringLiteral("notes.txt")},
        {FilePurpose::Export, QStringLiteral("batch_"), QStringLiteral("batch_1734120000000.txt")},
        {FilePurpose::Export, QStringLiteral("../../etc/passwd"), QStringLiteral("passwd.txt")},
        {FilePurpose::Export, QStringLiteral(R"(..\..\win.ini)"), QStringLiteral("win.ini")},
        {FilePurpose::Export, QStringLiteral("/abs/dir/a.csv"), QStringLiteral("a.csv")},
        {FilePurpose::WriteLog, QStringLiteral(".."), QStringLiteral("zandoro_log_1734120000000.txt")},
        {FilePurpose::WriteLog, QStringLiteral("dir/"), QStringLiteral("zandoro_log_1734120000000.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileUtils::fileNameFor(c.purpose, c.fileName, kNow), c.expected)
            << c.fileName.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(FileNames, DesktopFolderIsTheFirstOneObtained)
{
    Folders folders;
    FileUtils utils(folders.locations());
    EXPECT_EQ(utils.getFileName(FilePurpose::WriteLog),
              folders.root.filePath(QStringLiteral("Downloads/zandoro_log_1734120000000.txt")));

    folders.downloads = false;
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("a.csv")),
              folders.root.filePath(QStringLiteral("tmp/a.csv")));
    EXPECT_EQ(utils.lastFolder(FileUtils::DesktopFolder::downloads),
              QStringLiteral("Failed to get downloads directory: not available"));

    folders.temporary = false;
    folders.documents = false;
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("a.csv")),
              folders.root.filePath(QStringLiteral("support/a.csv")));

    // No folder at all: absent, even though earlier calls found one.
    folders.appSupport = false;
    EXPECT_EQ(utils.getFileName(FilePurpose::Export), std::nullopt);
    EXPECT_EQ(utils.createFile(FilePurpose::Export, {}, "x"), std::nullopt);
}

TEST(FileNames, TakenNamesAreNeverReused)
{
    Folders folders;
    FileUtils utils(folders.locations());
    const QString downloads = folders.root.subdir(QStringLiteral("Downloads"));
    writeFileBytes(downloads + QStringLiteral("/zandoro_log_1734120000000.txt"), "old log");
    writeFileBytes(downloads + QStringLiteral("/zandoro_log_1734120000001.txt"), "old log");
    writeFileBytes(downloads + QStringLiteral("/notes.txt"), "old notes");

    EXPECT_EQ(utils.getFileName(FilePurpose::WriteLog), downloads + QStringLiteral("/zandoro_log_1734120000002.txt"));
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("notes")),
              downloads + QStringLiteral("/notes_1734120000001.txt"));
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("fresh.csv")), downloads + QStringLiteral("/fresh.csv"));
}

TEST(FileNames, ANameStartingWithAColonStaysInTheFolder)
{
    // Qt reads a path starting with ":" as a resource: joined through QDir it left the folder.
    Folders folders;
    FileUtils utils(folders.locations());
    const QString downloads = folders.root.subdir(QStringLiteral("Downloads"));
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral(":")), downloads + QStringLiteral("/:.txt"));
    const auto written = utils.createFile(FilePurpose::Export, QStringLiteral("x/:report.csv"), "data");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, downloads + QStringLiteral("/:report.csv"));
    EXPECT_EQ(readFileBytes(*written), QByteArray("data"));
}

TEST(FileNames, CreateFileWritesANewFileAndKeepsExistingOnes)
{
    Folders folders;
    FileUtils utils(folders.locations());
    const QString downloads = folders.root.subdir(QStringLiteral("Downloads"));
    writeFileBytes(downloads + QStringLiteral("/zandoro_export_local_config.txt"), "previous export");

    const auto first = utils.createFile(FilePurpose::ExportConfigLocal, {}, "new export");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, downloads + QStringLiteral("/zandoro_export_local_config_1734120000001.txt"));
    EXPECT_EQ(readFileBytes(*first), QByteArray("new export"));
    EXPECT_EQ(readFileBytes(downloads + QStringLiteral("/zandoro_export_local_config.txt")), QByteArray("previous export"));

    const auto log1 = utils.createFile(FilePurpose::WriteLog, {}, "one");
    const auto log2 = utils.createFile(FilePurpose::WriteLog, {}, "two");
    ASSERT_TRUE(log1 && log2);
    EXPECT_NE(*log1, *log2);
    EXPECT_EQ(readFileBytes(*log1), QByteArray("one"));
    EXPECT_EQ(readFileBytes(*log2), QByteArray("two"));
    // Only the written files are left behind: no temporary files.
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(FileNames, NamesWithNulOrControlCharactersAreRefused)
{
    Folders folders;
    FileUtils utils(folders.locations());
    const QString downloads = folders.root.subdir(QStringLiteral("Downloads"));
    for (const QString &name : {QString(QStringLiteral("report")) + QChar(0) + QStringLiteral(".exe"),
                                QStringLiteral("line\nbreak.csv"), QStringLiteral("tab\t.csv"),
                                QStringLiteral("bell\x07.csv"), QString(QStringLiteral("del")) + QChar(0x7f),
                                QString(QStringLiteral("c1")) + QChar(0x85) + QStringLiteral(".csv"),
                                // Bidirectional controls: shown as "invoiceexe.pdf" and the like.
                                QString(QStringLiteral("invoice")) + QChar(0x202E) + QStringLiteral("fdp.exe"),
                                QString(QStringLiteral("a")) + QChar(0x202A) + QStringLiteral(".csv"),
                                QString(QStringLiteral("b")) + QChar(0x2066) + QStringLiteral("txt.exe") + QChar(0x2069),
                                QString(QStringLiteral("c")) + QChar(0x200F) + QStringLiteral(".csv")}) {
        EXPECT_EQ(utils.getFileName(FilePurpose::Export, name), std::nullopt) << name.toStdString();
        EXPECT_EQ(utils.createFile(FilePurpose::Export, name, "x"), std::nullopt) << name.toStdString();
    }
    EXPECT_TRUE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(utils.createFile(FilePurpose::Export, QStringLiteral("plain name é.csv"), "x").has_value());
}

TEST(FileNames, PhoneRoadPrefersExternalCacheAndFetchesEmptyListsAgain)
{
    TempDir root;
    int cacheCalls = 0;
    QStringList cache;
    FileLocations l;
    l.road = FileLocations::Road::phone;
    l.externalCache = [&] { ++cacheCalls; return cache; };
    l.externalStorage = [&] { return QStringList{root.subdir(QStringLiteral("storage"))}; };
    l.clockMs = [] { return kNow; };
    FileUtils utils(l);

    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("a.csv")), root.filePath(QStringLiteral("storage/a.csv")));
    cache = {root.subdir(QStringLiteral("cache"))};
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("a.csv")), root.filePath(QStringLiteral("cache/a.csv")));
    cache.clear();
    EXPECT_EQ(utils.getFileName(FilePurpose::Export, QStringLiteral("a.csv")), root.filePath(QStringLiteral("cache/a.csv")));
    EXPECT_EQ(cacheCalls, 2);

    FileLocations none;
    none.road = FileLocations::Road::phone;
    none.externalCache = [] { return QStringList(); };
    none.externalStorage = [] { return QStringList(); };
    none.clockMs = [] { return kNow; };
    EXPECT_EQ(FileUtils(none).getFileName(FilePurpose::Export), std::nullopt);
}
