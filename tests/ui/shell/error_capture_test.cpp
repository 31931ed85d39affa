/*
 * Checks how errors from different sources reach one handler, and what the user and the log get
 * from them. The fixture first installs a callback that records; an ErrorHandler made afterwards
 * finds it in force and passes errors on to it, so m_seen shows what got through. Errors come from
 * direct reports, a detached task, a throwing event handler and a page that cannot be built. The
 * remaining tests cover the error page, its log file and the wording of the report.
 */
#include "shell_fixture.h"
#include "ui/shell/error_handler.h"

#include "core/foundation/task.h"
#include "ui/kit/app_bar.h"
#include "ui/shell/error_page.h"
#include "ui/shell/navigator.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Tests make their handler as a local, so it is gone before TearDown puts the saved callback back.
class ErrorCapture : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // What the handler finds in force when it is made: a callback that records.
        m_saved = ErrorCallback::set([this](const ErrorDetails &d) {
            // Recorded before the hook runs, so an error is counted even when the hook throws.
            m_seen.append(d);
            if (m_onReport)
                m_onReport(d);
        });
    }
    void TearDown() override
    {
        ErrorCallback::set(m_saved);
        ShellTest::TearDown();
    }

    QList<ErrorDetails> m_seen;
    // Empty unless a test sets it. It runs in the middle of a report, which is where a test can
    // raise a second error or throw.
    std::function<void(const ErrorDetails &)> m_onReport;
    ErrorCallback::Callback m_saved;
};

// The nested report arrives while "first" is still being handled and is dropped. If it got
// through, m_seen would hold three entries instead of two.
TEST_F(ErrorCapture, ReportsWhileAnotherIsBeingReportedAreDroppedButLaterOnesArrive)
{
    ErrorHandler handler;
    m_onReport = [](const ErrorDetails &d) {
        if (d.exception == "first")
            ErrorHandler::reportError("raised while reporting", QStringList{});
    };
    ErrorHandler::reportError("first", QStringList{});
    ErrorHandler::reportError("second", QStringList{});
    ASSERT_EQ(m_seen.size(), 2);
    EXPECT_EQ(m_seen[0].exception, "first");
    EXPECT_EQ(m_seen[1].exception, "second");
    EXPECT_FALSE(handler.isReporting());
}

TEST_F(ErrorCapture, AFailingPreviousCallbackDoesNotSilenceLaterErrors)
{
    ErrorHandler handler;
    m_onReport = [](const ErrorDetails &d) {
        if (d.exception == "boom")
            throw std::runtime_error("the reporter broke");
    };
    // The exception from the callback must not leave reportError, and must not leave the handler
    // marked as reporting either: then "after" would be dropped and the size would stay 1.
    ErrorHandler::reportError("boom", QStringList{});
    EXPECT_FALSE(handler.isReporting());
    ErrorHandler::reportError("after", QStringList{});
    ASSERT_EQ(m_seen.size(), 2);
    EXPECT_EQ(m_seen[1].exception, "after");
}

TEST_F(ErrorCapture, WithoutAPreviousCallbackTheGuardIsStillReleased)
{
    // Removes the recording callback before the handler is made, so the handler has nothing to
    // pass errors to. m_seen stays empty, and only the guard can be checked.
    ErrorCallback::set({});
    ErrorHandler handler;
    ErrorHandler::reportError("unheard", QStringList{});
    EXPECT_FALSE(handler.isReporting());
}

TEST_F(ErrorCapture, AStackArrivingAsTextBecomesLinesUnderTheHandlersLibrary)
{
    ErrorHandler handler;
    // The text ends in a line break, yet two entries are expected: no empty third line may come
    // out of the split.
    ErrorHandler::reportError("bad state", QStringLiteral("#0 main (a.cpp:1)\n#1 start (b.cpp:2)\n"));
    ASSERT_EQ(m_seen.size(), 1);
    EXPECT_EQ(m_seen[0].library, "error_handler");
    EXPECT_EQ(m_seen[0].stack, QStringList({"#0 main (a.cpp:1)", "#1 start (b.cpp:2)"}));
}

TEST_F(ErrorCapture, TheApplicationStartsOnlyOnce)
{
    ErrorHandler handler;
    int starts = 0;
    // The second call must return without running its function, so the counter stops at 1.
    ErrorHandler::runApp([&] { ++starts; });
    ErrorHandler::runApp([&] { ++starts; });
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(ErrorHandler::ranApp());
}

TEST_F(ErrorCapture, MessagesStillReachTheConsoleAfterStart)
{
    ErrorHandler handler;
    ErrorHandler::runApp([] {});
    // Capturing starts after runApp, so only output written once the application has started
    // counts.
    testing::internal::CaptureStderr();
    qWarning("visible after start");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("visible after start"), std::string::npos);
}

TEST_F(ErrorCapture, ADetachedTaskFailureIsReported)
{
    ErrorHandler handler;
    ErrorHandler::runApp([] {});
    // The exception is stored in the task instead of leaving the call, so it would go unnoticed if
    // detach did not report it.
    task::detach([]() -> QCoro::Task<int> {
        throw std::runtime_error("background step failed");
        // Never reached, but it is what makes the lambda a coroutine; without it the throw would
        // hit the test directly.
        co_return 0;
    }());
    ASSERT_TRUE(waitFor([&] { return !m_seen.isEmpty(); }));
    EXPECT_EQ(m_seen[0].exception, "background step failed");
    EXPECT_EQ(m_seen[0].library, "error_handler");
}

TEST_F(ErrorCapture, AnExceptionOutOfAnEventHandlerIsReportedAndTheLoopGoesOn)
{
    ErrorHandler handler;
    // A throwing handler counts as not delivered. The return type is spelled out because a body
    // that only throws would be deduced as void.
    const bool delivered = deliverGuarded([]() -> bool { throw std::runtime_error("handler failed"); });
    EXPECT_TRUE(deliverGuarded([] { return true; }));
    EXPECT_FALSE(delivered);
    ASSERT_EQ(m_seen.size(), 1);
    EXPECT_EQ(m_seen[0].exception, "handler failed");
}

TEST_F(ErrorCapture, AThrowingPageIsReplacedByTheErrorPageWhichWritesTheLog)
{
    ErrorHandler handler;
    // The builder decides which widget stands in for a page that fails.
    handler.setBuilder([](const ErrorDetails &d) { return ZanErrorWidgetWithAppBar(d).showWidget(); });
    Navigator nav;
    nav.resize(800, 600);
    nav.show();
    nav.push([] { return new QLabel("first"); });
    QWidget *shown = nav.push([]() -> QWidget * { throw std::runtime_error("cannot build the page"); });

    auto *page = qobject_cast<ErrorPage *>(shown);
    ASSERT_TRUE(page);
    // The error page takes the failed page's place on the stack: "first" plus the error page makes
    // 2.
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Error");
    ASSERT_EQ(m_seen.size(), 1);
    EXPECT_EQ(m_seen[0].exception, "cannot build the page");

    // The log is written apart from showing the page, so path and final message are read only
    // after this wait.
    ASSERT_TRUE(waitFor([&] { return page->isLogWritten(); }));
    ASSERT_TRUE(page->logPath());
    const QString path = *page->logPath();
    EXPECT_TRUE(QRegularExpression("/zandoro_log_\\d+\\.txt$").match(path).hasMatch()) << path.toStdString();
    EXPECT_TRUE(page->messageText().endsWith("\nLog file is available at " + path));
    EXPECT_TRUE(page->messageText().startsWith("An unknown error has occurred.\n"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exception was thrown without a stack, so the file ends with its text.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ErrorReport::fixedExplanation() + "\n\ncannot build the page");
    grab(page, "error_page");
}

TEST_F(ErrorCapture, EachFailureWritesItsOwnLogFile)
{
    // The three logs are written in quick succession. Names that repeated would overwrite one
    // another and leave fewer than three files.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ErrorReport::writeLog(QStringLiteral("failure %1").arg(i)));
    EXPECT_EQ(logFiles().size(), 3);
}

TEST_F(ErrorCapture, WithoutAWritableFolderTheMessageSaysNull)
{
    FileLocations nowhere;
    nowhere.road = FileLocations::Road::desktop;
    // Every folder lookup gives no answer, so there is nowhere to put a log.
    auto none = [] { return std::optional<QString>(); };
    nowhere.downloads = none;
    nowhere.temporary = none;
    nowhere.documents = none;
    nowhere.appSupport = none;
    FileUtils files(nowhere);
    // Has to be set before the page is made. The page is declared after files and is therefore
    // destroyed first.
    ErrorReport::setFileUtils(&files);
    ErrorPage page(ErrorReport::reportText({"x", {}, "test"}));
    ASSERT_TRUE(waitFor([&] { return page.isLogWritten(); }));
    // isLogWritten() turns true here as well: it tells that the attempt is over, while the empty
    // path tells that it failed.
    EXPECT_FALSE(page.logPath());
    EXPECT_TRUE(page.messageText().endsWith("Log file is available at null"));
}

// Needs no fixture, as the text is built from the given details alone. Each stack line ends with a
// line break, but none separates the exception from the first of them, hence "Bad value#0 a".
TEST(ErrorReportText, ExplanationBlankLineExceptionAndStackLines)
{
    const QString text = ErrorReport::reportText({"Bad value", {"#0 a", "#1 b"}, "lib"});
    EXPECT_EQ(text, "An unknown error has occurred.\nYou can view the details in the log file.\n"
                    "Click on the back button to navigate back to the last screen.\n"
                    "If the back button is not visible or does not work, then reopen the application\n\n"
                    "Bad value#0 a\n#1 b\n");
}

} // namespace
