// The device file browser's dialog and the upload control that opens it.
#include "kit_fixture.h"

#include "core/foundation/task.h"
#include "support/event_waits.h"
#include "support/temp_dir.h"
#include "ui/kit/file_upload.h"
#include "ui/kit/files_in_folder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// ASSERT_TRUE returns from the function it stands in, which therefore has to be void; a failure
// ends this helper but not its caller. The file is flushed and closed when it goes out of scope.
void writeBrowserFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets a folder of its own with three entries: notes.txt of five bytes, inner with one
// file in it, and the empty void. Counts and sizes in the tests rest on this tree.
class FileBrowser : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        root = dir.path();
        writeBrowserFile(dir.filePath("notes.txt"), "hello");
        (void)dir.subdir("inner");
        writeBrowserFile(dir.filePath("inner/deep.csv"), "a,b");
        (void)dir.subdir("void");
        // The control starts where the device's temporary folder is: here, the test's folder.
        DeviceDirectory::instance().setPlatform(
            DeviceDirectory::Platform::desktop,
            {[this](DeviceDirectory::Folder f) {
                 return f == DeviceDirectory::Folder::temporary ? std::optional<QString>(root) : std::nullopt;
             },
             {},
             {}});
    }
    void TearDown() override
    {
        // The platform set above holds a lambda that captures this fixture. It is replaced before
        // the fixture goes, or a later lookup of a folder would use a dangling pointer.
        DeviceDirectory::instance().setPlatform(DeviceDirectory::Platform::desktop);
        KitWindowTest::TearDown();
    }
    // Compares the end of the text, so anything the button shows before the name does not matter.
    // The result is null when nothing matches, which is why callers assert before they click.
    QToolButton *entryNamed(FilesInFolder *browser, const QString &suffix) const
    {
        for (QToolButton *button : browser->findChildren<QToolButton *>("folderEntry"))
            if (button->text().endsWith(suffix))
                return button;
        return nullptr;
    }

    TempDir dir;
    QString root;
};

TEST_F(FileBrowser, FoldersOpenAndGoBackAnEmptyFolderSaysSoAndAFileIsChosen)
{
    // The outer optional tells whether the dialog has finished, the inner one whether a file was
    // chosen. With a single optional, a dialog still open and one closed without a choice would
    // look the same.
    std::optional<std::optional<FileDetails>> chosen;
    auto run = [&]() -> QCoro::Task<> {
        auto choose = FilesInFolder::choose(window.get(), root);
        chosen = co_await std::move(choose);
    };
    // A QCoro task starts at once, so the dialog is already there on the next line. The lambda is
    // kept in a named variable because its coroutine uses the captures after it resumes, and they
    // live in the lambda object.
    QCoro::Task<> task = run();
    ASSERT_TRUE(find<FilesInFolder>("filesInFolder"));
    auto *browser = find<FilesInFolder>("filesInFolder");
    EXPECT_FALSE(browser->showsEmpty());
    EXPECT_EQ(browser->entries().size(), 3);
    EXPECT_EQ(browser->findChild<QLineEdit *>("currentFolder")->text(), root);

    ASSERT_TRUE(entryNamed(browser, "inner"));
    QTest::mouseClick(entryNamed(browser, "inner"), Qt::LeftButton);
    EXPECT_EQ(browser->history().current(), root + "/inner");
    EXPECT_EQ(browser->entries().size(), 1);
    press("lastFolder");
    EXPECT_EQ(browser->history().current(), root);

    // A typed path that does not exist, then back to where the browser was.
    auto *typed = browser->findChild<QLineEdit *>("currentFolder");
    // A folder that does not exist shows the same card as an empty one. The card has its own back
    // button, emptyLastFolder, which has to lead to the folder shown before the typing.
    typed->setText(root + "/missing");
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_TRUE(browser->showsEmpty());
    press("emptyLastFolder");
    EXPECT_EQ(browser->history().current(), root);

    ASSERT_TRUE(entryNamed(browser, "void"));
    QTest::mouseClick(entryNamed(browser, "void"), Qt::LeftButton);
    EXPECT_TRUE(browser->showsEmpty()) << "an empty folder shows the card, not an empty list";
    bool saysSo = false;
    // The text alone is not enough, as a label can exist while it is hidden; it has to be visible
    // as well.
    for (QLabel *label : browser->findChildren<QLabel *>())
        saysSo = saysSo || (label->isVisible() && label->text() == "No files found.");
    EXPECT_TRUE(saysSo);
    press("homeFolder");
    EXPECT_FALSE(browser->showsEmpty());

    ASSERT_TRUE(entryNamed(browser, "notes.txt"));
    QTest::mouseClick(entryNamed(browser, "notes.txt"), Qt::LeftButton);
    ASSERT_TRUE(runEventsUntil([&] { return chosen.has_value(); }, 2000));
    ASSERT_TRUE(chosen->has_value());
    EXPECT_EQ((*chosen)->filePath, root + "/notes.txt");
    EXPECT_EQ((*chosen)->size, 5);
}

TEST_F(FileBrowser, TheCloseButtonHandsBackNothing)
{
    std::optional<std::optional<FileDetails>> chosen;
    auto run = [&]() -> QCoro::Task<> {
        auto choose = FilesInFolder::choose(window.get(), root);
        chosen = co_await std::move(choose);
    };
    QCoro::Task<> task = run();
    press("filesClose");
    // Waits for the outer optional, the end of the dialog; the inner one must then be empty.
    ASSERT_TRUE(runEventsUntil([&] { return chosen.has_value(); }, 2000));
    EXPECT_FALSE(chosen->has_value());
}

TEST_F(FileBrowser, TheUploadControlReadsTheChosenFileAndHandsItOver)
{
    std::vector<UploadPayload> handed;
    std::optional<FileDetails> nextChoice;
    QString browsedFrom;
    // Stands in for the dialog: it notes the folder that browsing would start from and answers
    // with nextChoice. Both are captured by reference, so each step below changes the answer by
    // assigning nextChoice. The previous browser is put back at the end, before these locals go.
    const FileUpload::Browser previous = FileUpload::setBrowser(
        [&](QObject *, QString folder) -> QCoro::Task<std::optional<FileDetails>> {
            browsedFrom = folder;
            co_return nextChoice;
        });
    FileUpload::Options options;
    options.onUpload = [&](UploadPayload payload) { handed.push_back(std::move(payload)); };
    auto *control = new FileUpload(options, window.get());
    control->setGeometry(0, 0, 800, 80);
    control->show();
    EXPECT_EQ(control->field()->text(), "No file selected");

    // "Upload" with nothing chosen hands the failure as bytes.
    control->uploadButton()->click();
    ASSERT_TRUE(runEventsUntil([&] { return handed.size() == 1; }, 2000));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(handed[0]));
    EXPECT_EQ(control->field()->text(), "Select a new file");

    // A typed folder is where browsing starts; anything else starts at the default folder.
    control->field()->setText(root + "/inner");
    // The bytes are left empty here. That hello arrives in the payload later shows that the upload
    // reads the file and does not pass on what the browser returned.
    nextChoice = FileDetails{root + "/notes.txt", root + "/notes.txt", false, "file_copy", 5, {}};
    // Nobody awaits the detached task, so its end is seen through the control's state, with a time
    // limit.
    task::detach(control->selectFile());
    ASSERT_TRUE(runEventsUntil([&] { return control->selectedFile().has_value(); }, 2000));
    EXPECT_EQ(browsedFrom, root + "/inner");
    EXPECT_EQ(control->field()->text(), root + "/notes.txt");

    control->uploadButton()->click();
    // The file is read off the window's thread, and the button says so while it is read; a read
    // that is done before the click returns is handed over at once, without that state.
    if (handed.size() < 2) {
        EXPECT_TRUE(control->isUploading());
        EXPECT_EQ(control->uploadButton()->text(), "Uploading...");
    }
    ASSERT_TRUE(runEventsUntil([&] { return handed.size() == 2; }, 2000));
    ASSERT_TRUE(std::holds_alternative<FileDetails>(handed[1]));
    EXPECT_EQ(std::get<FileDetails>(handed[1]).bytes, "hello");
    EXPECT_EQ(control->field()->text(), "Select a new file");
    EXPECT_EQ(control->uploadButton()->text(), "Upload");

    // The field already asks for a new file, but the selection behind it is kept, so this click
    // needs no new choice.
    control->uploadButton()->click();
    ASSERT_TRUE(runEventsUntil([&] { return handed.size() == 3; }, 2000));
    EXPECT_EQ(std::get<FileDetails>(handed[2]).bytes, "hello") << "a second upload sends the same file again";

    // Closed without a choice: the field shows the starting folder, and "Upload" fails.
    nextChoice.reset();
    // This text names no folder, so browsing starts at the temporary folder, which the fixture
    // maps to root.
    control->field()->setText("not a folder");
    task::detach(control->selectFile());
    ASSERT_TRUE(runEventsUntil([&] { return !control->selectedFile(); }, 2000));
    EXPECT_EQ(browsedFrom, root);
    EXPECT_EQ(control->field()->text(), root);
    control->uploadButton()->click();
    ASSERT_TRUE(runEventsUntil([&] { return handed.size() == 4; }, 2000));
    EXPECT_TRUE(std::holds_alternative<QByteArray>(handed[3]));
    FileUpload::setBrowser(previous);
}

// Only a regular file is read, and never past the cap: a named pipe reports no size and would
// deliver without end.
TEST_F(FileBrowser, OnlyARegularFileWithinTheCapIsRead)
{
    writeBrowserFile(dir.filePath("big.bin"), QByteArray(2048, 'x'));
    writeBrowserFile(dir.filePath("full.bin"), QByteArray(1024, 'y'));
    // mkfifo takes the path in the file system's own encoding. Nobody writes to this pipe, and a
    // plain blocking open for reading would wait for a writer, so a control that tried it could
    // not hand over its refusal within the time limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    struct Case {
        const char *name;
        QString file;
        std::optional<QByteArray> bytes; // none: refused
        QByteArray failure;
    };
    // The cap is 1024 and counts as allowed: full.bin with exactly 1024 bytes is read whole,
    // big.bin with 2048 is refused. Failures are compared by their beginning, since the message
    // about size goes on after the words given here.
    const Case cases[] = {
        {"a file above the cap", "big.bin", std::nullopt, "The file is larger than"},
        {"a file just at the cap", "full.bin", QByteArray(1024, 'y'), {}},
        {"a named pipe", "pipe", std::nullopt, "Only a regular file can be uploaded."},
        {"a folder", "inner", std::nullopt, "Only a regular file can be uploaded."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root + "/" + c.file;
        std::vector<UploadPayload> handed;
        const FileUpload::Browser previous = FileUpload::setBrowser(
            [&](QObject *, QString) -> QCoro::Task<std::optional<FileDetails>> {
                // The size is given as 0 for every case, so a refusal cannot come from the
                // details; it has to be found on the file itself.
                co_return FileDetails{path, path, false, "file_copy", 0, {}};
            });
        FileUpload::Options options;
        options.maxBytes = 1024;
        options.onUpload = [&](UploadPayload payload) { handed.push_back(std::move(payload)); };
        FileUpload control(options);
        task::detach(control.selectFile());
        ASSERT_TRUE(runEventsUntil([&] { return control.selectedFile().has_value(); }, 2000));
        task::detach(control.uploadFile());
        ASSERT_TRUE(runEventsUntil([&] { return handed.size() == 1; }, 2000));
        FileUpload::setBrowser(previous);
        if (c.bytes) {
            ASSERT_TRUE(std::holds_alternative<FileDetails>(handed[0]));
            EXPECT_EQ(std::get<FileDetails>(handed[0]).bytes, *c.bytes);
        } else {
            ASSERT_TRUE(std::holds_alternative<QByteArray>(handed[0]));
            EXPECT_TRUE(std::get<QByteArray>(handed[0]).startsWith(c.failure)) << std::get<QByteArray>(handed[0]).constData();
        }
    }
}

TEST(FileUploadMetrics, ButtonWidthFollowsTheLongerLabelAndTheScreen)
{
    // The width is the longer label's length times 16: 6 * 16 = 96 for Browse and Upload, 13 * 16
    // = 208 for Choose a file beside Send. On the 4000 by 2000 screen it is four times as much.
    EXPECT_EQ(FileUpload::buttonWidth("Browse", "Upload", QSizeF(1920, 1080)), 96);
    EXPECT_EQ(FileUpload::buttonWidth("Browse", "Upload", QSizeF(4000, 2000)), 6 * 4 * 16);
    EXPECT_EQ(FileUpload::buttonWidth("Choose a file", "Send", QSizeF(1280, 800)), 13 * 16);
}

TEST_F(FileBrowser, Screenshots)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        auto run = [&]() -> QCoro::Task<> {
            auto choose = FilesInFolder::choose(window.get(), root);
            (void)co_await std::move(choose);
        };
        QCoro::Task<> task = run();
        // The condition is never true, so this simply runs events for the full 300 ms and lets the
        // dialog settle before the picture.
        runEventsUntil([] { return false; }, 300);
        grab(QStringLiteral("file_browser_%1x%2").arg(size.width()).arg(size.height()));
        ASSERT_TRUE(entryNamed(find<FilesInFolder>("filesInFolder"), "void"));
        QTest::mouseClick(entryNamed(find<FilesInFolder>("filesInFolder"), "void"), Qt::LeftButton);
        runEventsUntil([] { return false; }, 50);
        grab(QStringLiteral("file_browser_empty_%1x%2").arg(size.width()).arg(size.height()));
        press("filesClose");
        // The dialog has to be gone before the upload control is pictured, and before the next
        // round opens one and looks it up by the same name.
        runEventsUntil([this] { return dialogs().isEmpty(); }, 2000);

        auto *control = new FileUpload({}, window.get());
        control->setGeometry(16, 16, size.width() - 32, 80);
        control->show();
        runEventsUntil([] { return false; }, 50);
        grab(QStringLiteral("file_upload_%1x%2").arg(size.width()).arg(size.height()));
        delete control;
    }
}

} // namespace
