// The device file browser's starting folder, listing, offered folder texts and history.
#include "core/device/device_files.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Platform = DeviceDirectory::Platform;
using Folder = DeviceDirectory::Folder;

// DeviceDirectory is one shared instance, so TearDown puts the desktop platform back; otherwise
// the sources given by one test, including lambdas that refer to its local variables, would
// outlive it.
class DeviceDirectoryTest : public testing::Test {
protected:
    void TearDown() override { DeviceDirectory::instance().setPlatform(Platform::desktop); }
    DeviceDirectory &directory = DeviceDirectory::instance();
};

TEST_F(DeviceDirectoryTest, StartingFolderPerPlatform)
{
    // Turns a table of known folders into the lookup function the directory asks. The map is
    // captured by value, so the function stays valid after the helper returns.
    const auto folders = [](std::map<Folder, QString> known) {
        return [known](Folder f) -> std::optional<QString> {
            const auto it = known.find(f);
            return it == known.end() ? std::nullopt : std::optional<QString>(it->second);
        };
    };
    struct Case {
        const char *name;
        Platform platform;
        DeviceDirectory::Sources sources;
        std::optional<QString> start;
    };
    // Desktop, iOS and Android are answered from the folder lookup, and their two storage
    // functions are left empty. The other platforms use those two functions, storage first and
    // cache second, and leave the lookup empty. For Android, "/data/user/0/app/files" gives its
    // parent "/data/user/0/app".
    const Case cases[] = {
        {"desktop: the temporary folder before downloads", Platform::desktop,
         {folders({{Folder::downloads, "/home/me/Downloads"}, {Folder::temporary, "/tmp"}}), {}, {}}, QString("/tmp")},
        {"desktop: downloads without a temporary folder", Platform::desktop,
         {folders({{Folder::downloads, "/home/me/Downloads"}, {Folder::documents, "/home/me/Documents"}}), {}, {}},
         QString("/home/me/Downloads")},
        {"desktop: nothing known", Platform::desktop, {folders({}), {}, {}}, std::nullopt},
        {"iOS: the documents folder", Platform::iOS, {folders({{Folder::documents, "/var/app/Documents"}}), {}, {}},
         QString("/var/app/Documents")},
        {"Android: the parent of the support folder", Platform::android,
         {folders({{Folder::support, "/data/user/0/app/files"}}), {}, {}}, QString("/data/user/0/app")},
        {"other: the first external storage", Platform::other,
         {{}, [] { return QStringList{"/sd0", "/sd1"}; }, [] { return QStringList{"/cache"}; }}, QString("/sd0")},
        {"other: the external cache without storage", Platform::other,
         {{}, [] { return QStringList{}; }, [] { return QStringList{"/cache"}; }}, QString("/cache")},
        {"other: neither", Platform::other, {{}, [] { return QStringList{}; }, [] { return QStringList{}; }}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Setting the platform must also drop the folders found so far: the desktop case with
        // nothing known would otherwise still answer with a folder from the cases before it.
        directory.setPlatform(c.platform, c.sources);
        EXPECT_EQ(directory.getInitialFileDirectory(), c.start) << c.name;
    }
}

TEST_F(DeviceDirectoryTest, FoldersAreAskedOnceAndAFailedRequestEndsTheRound)
{
    int asked = 0;
    bool failDownloads = true;
    // The lambda refers to the local counters, so the test can count the requests and switch the
    // failure off between rounds.
    directory.setPlatform(Platform::desktop, {[&](Folder f) -> std::optional<QString> {
                                                  ++asked;
                                                  if (f == Folder::downloads && failDownloads)
                                                      throw std::runtime_error("no downloads folder");
                                                  return f == Folder::documents ? std::optional<QString>("/docs")
                                                                                : std::nullopt;
                                              },
                                              {},
                                              {}});
    // Downloads is asked first and throws. The caller sees no exception, just no folder.
    EXPECT_EQ(directory.getInitialFileDirectory(), std::nullopt) << "the failure stops before the other folders";
    EXPECT_EQ(asked, 1);
    failDownloads = false;
    // The failure is not remembered: the next call starts a new round, and documents is the one
    // folder that answers.
    EXPECT_EQ(directory.getInitialFileDirectory(), QString("/docs"));
    const int afterSecond = asked;
    EXPECT_EQ(directory.getInitialFileDirectory(), QString("/docs"));
    // Documents is kept from the round before. The other three had no answer, and a missing answer
    // is not kept, so they are asked again.
    EXPECT_EQ(asked, afterSecond + 3) << "only the folders still unknown are asked again";
}

TEST(FolderBrowsing, ListsEntriesOrFailsAndLabelsByBackslash)
{
    TempDir dir;
    QFile file(dir.filePath("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    QFile hidden(dir.filePath(".hidden"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    (void)dir.subdir("sub");

    const std::optional<QList<FileDetails>> listed = FolderBrowsing::listFolder(dir.path());
    ASSERT_TRUE(listed);
    // The three are a.txt, .hidden and sub; the entries "." and ".." are not listed.
    ASSERT_EQ(listed->size(), 3) << "hidden files are listed too";
    for (const FileDetails &entry : *listed) {
        // fileName holds the full path here, which is why the checks below compare endings.
        EXPECT_EQ(entry.fileName, entry.filePath);
        if (entry.filePath.endsWith("a.txt")) {
            EXPECT_FALSE(entry.isDirectory);
            EXPECT_EQ(entry.size, 5);
            EXPECT_EQ(entry.iconData, "file_copy");
        } else if (entry.filePath.endsWith("sub")) {
            EXPECT_TRUE(entry.isDirectory);
            EXPECT_EQ(entry.iconData, "folder");
        }
        EXPECT_TRUE(entry.bytes.isEmpty()) << "a listing reads no content";
    }
    EXPECT_FALSE(FolderBrowsing::listFolder(dir.filePath("missing")));
    EXPECT_FALSE(FolderBrowsing::listFolder(dir.filePath("a.txt"))) << "a file is no folder";
    // An empty path gives no listing and does not fall back to the current folder.
    EXPECT_FALSE(FolderBrowsing::listFolder(QString()));
    // A folder that exists but is empty gives an empty list, while the failures above give no list
    // at all. The browser can tell the two apart.
    EXPECT_TRUE(FolderBrowsing::listFolder(dir.subdir("empty"))->isEmpty());

    EXPECT_EQ(FolderBrowsing::labelOf("C:\\Users\\me\\report.pdf"), "report.pdf");
    // The label is what follows the last backslash, so a path with forward slashes is shown whole.
    EXPECT_EQ(FolderBrowsing::labelOf("/home/me/report.pdf"), "/home/me/report.pdf");
}

TEST(FolderBrowsing, ChangeFolderOffersEachBackslashPrefixOnce)
{
    QStringList known;
    // Every backslash ends one prefix, so this path offers four folders, from the drive down to
    // Downloads.
    FolderBrowsing::addFolderPaths("C:\\Users\\me\\Downloads\\", known);
    EXPECT_EQ(known, (QStringList{"C:\\", "C:\\Users\\", "C:\\Users\\me\\", "C:\\Users\\me\\Downloads\\"}));
    // "C:\" and "C:\Users\" are already known, so one entry is added to the four. The typed text
    // lacks a final backslash, and the entry gets one.
    FolderBrowsing::addFolderPaths("C:\\Users\\you", known);
    EXPECT_EQ(known.size(), 5);
    EXPECT_EQ(known.back(), "C:\\Users\\you\\");
    QStringList none;
    FolderBrowsing::addFolderPaths("/home/me/Downloads", none);
    EXPECT_TRUE(none.isEmpty()) << "forward-slash paths offer nothing";
}

TEST(FolderBrowsing, HistoryMoves)
{
    FolderBrowsing::History history("S");
    // Going back at the start is harmless: the first folder is never removed, so current() still
    // has an entry to show.
    history.lastFolderFromList();
    EXPECT_EQ(history.current(), "S") << "nothing before the start";
    EXPECT_EQ(history.visited(), QStringList{"S"});

    // Opened and typed folders go into the same history, so one step back from the typed B lands
    // on the opened A.
    history.openFolder("A");
    history.submitTyped("B");
    history.lastFolderFromList();
    EXPECT_EQ(history.current(), "A") << "typed B, then back: A again";

    // A typed folder enters the history before anyone knows whether it can be listed, so the step
    // back from the empty card has to leave it behind.
    history.submitTyped("missing");
    history.lastFolderFromEmpty();
    EXPECT_EQ(history.current(), "A") << "from the empty card back to the folder shown before";
    // Home returns to the folder the history was created with, wherever the moves before have led.
    history.home();
    EXPECT_EQ(history.current(), "S");
}

} // namespace
