/*
 * Checks the session log screen against messages written with shell::updateSessionLog(). The log
 * is kept outside the screen, so messages are written first, open() then builds a screen over
 * them, and opening again at another size shows the same entries. What is on display is read from
 * the widgets with shown(), while entries() and builtEntries() tell how many entries match and how
 * many have been built. Exact time stamps need the log's clock to be replaced, which TearDown()
 * undoes.
 */
#include "core/shell/screen_state.h"
#include "core/shell/session_log.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/tiles_panels.h"
#include "ui/lists/session_log_screen.h"
#include "ui/navigation/navigation_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class SessionLogScreenTest : public NavigationTest {
protected:
    void TearDown() override
    {
        screen.reset();
        // The clock is global state, so a fixed one would otherwise stay in place for the tests
        // that follow.
        GlobalStates::setSessionLogClock({});
        NavigationTest::TearDown();
    }
    // The tests log their messages before this call and do not count on an open screen picking up
    // later ones. The returned pointer is valid until the next open().
    SessionLogScreen *open(QSize size = QSize(1280, 800))
    {
        screen.reset();
        resizeWindow(size);
        screen = std::make_unique<SessionLogScreen>();
        screen->setParent(window.get());
        screen->setGeometry(QRect(QPoint(), size));
        screen->show();
        settle();
        return screen.get();
    }
    // The entries as shown, top down: key text, message, open or closed.
    struct Shown {
        QString key;
        QString message;
        bool open;
        // Lets the test compare whole lists at once, so order, texts and open state are checked
        // together.
        friend bool operator==(const Shown &, const Shown &) = default;
    };
    std::vector<Shown> shown() const
    {
        std::vector<Shown> out;
        QList<QWidget *> boxes = screen->findChildren<QWidget *>(QStringLiteral("sessionLogEntry"));
        // findChildren() does not promise the order on screen, so the boxes are sorted by their
        // top edge. y() is relative to the parent, which is why this needs boxes that share one.
        std::sort(boxes.begin(), boxes.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        for (QWidget *box : boxes) {
            // An entry without an expansion tile counts as closed.
            auto *tile = box->findChild<ZanExpansionTile *>();
            out.push_back({box->findChild<QLabel *>(QStringLiteral("sessionLogKey"))->text(),
                           box->findChild<QLabel *>(QStringLiteral("sessionLogMessage"))->text(), tile && tile->isExpanded()});
        }
        return out;
    }
    std::unique_ptr<SessionLogScreen> screen;
};

// Nothing is logged before open(), so the card has to take the place of the entries. All labels in
// the card are searched, because the text may stand in any of them.
TEST_F(SessionLogScreenTest, AnEmptyLogSaysSo)
{
    SessionLogScreen *s = open();
    auto *card = s->findChild<FullPageCard *>(QStringLiteral("noSessionLog"));
    ASSERT_TRUE(card);
    bool found = false;
    for (QLabel *label : card->findChildren<QLabel *>())
        found = found || label->text() == QLatin1String("No session log found");
    EXPECT_TRUE(found);
}

// Newest first, the newest open; a message without an address is of "Unknown Entity"; two
// messages of the same instant both show, under the same visible key.
TEST_F(SessionLogScreenTest, NewestFirstAndTwoMessagesOfOneInstantBothShow)
{
    // The clock counts in microseconds, hence the factor 1000 on milliseconds. The time is built
    // as local time, and the expected stamp ends in 14:07:09.250.
    const qint64 instant = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 250)).toMSecsSinceEpoch() * 1000;
    // Every message now gets the same instant. A and B also share their address, so a log keyed by
    // the visible text would lose one of them, and only the order of writing can put B above A.
    GlobalStates::setSessionLogClock([instant] { return instant; });
    shell::updateSessionLog(QStringLiteral("A saved"), std::nullopt, QStringLiteral("purchaseOrders"));
    shell::updateSessionLog(QStringLiteral("B saved"), std::nullopt, QStringLiteral("purchaseOrders"));
    shell::updateSessionLog(QStringLiteral("C without address"));
    open();
    const QString stamp = QStringLiteral(" - at - 2026-03-05 14:07:09.250");
    const std::vector<Shown> expected{
        {"Action of - Unknown Entity" + stamp, "C without address", true},
        {"Action of - purchaseOrders" + stamp, "B saved", false},
        {"Action of - purchaseOrders" + stamp, "A saved", false},
    };
    EXPECT_EQ(shown(), expected);
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        open(size);
        grab(screen.get(), QStringLiteral("lists_session_log_%1x%2").arg(size.width()).arg(size.height()));
    }
}

// The message can be selected whole and copied; it is not editable, so it cannot be cut or
// replaced.
TEST_F(SessionLogScreenTest, TheMessageIsSelectableAndCopyableButNotEditable)
{
    shell::updateSessionLog(QStringLiteral("PATCH purchaseOrders/1 answered 409: changed by another user"));
    open();
    auto *message = screen->findChild<QLabel *>(QStringLiteral("sessionLogMessage"));
    ASSERT_TRUE(message);
    const Qt::TextInteractionFlags flags = message->textInteractionFlags();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    EXPECT_TRUE(flags & Qt::TextSelectableByKeyboard);
    EXPECT_FALSE(flags & Qt::TextEditable);
    // Emptied first, so that the text found later comes from this copy and not from an earlier
    // one.
    QGuiApplication::clipboard()->clear();
    message->setFocus();
    QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(message->selectedText(), message->text());
    QTest::keyClick(message, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "PATCH purchaseOrders/1 answered 409: changed by another user");
    QTest::keyClick(message, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(message->text(), "PATCH purchaseOrders/1 answered 409: changed by another user");
}

// A long run's log builds a batch of entries at a time; the filter keeps matching entries.
TEST_F(SessionLogScreenTest, OlderEntriesComeInBatchesAndTheFilterKeepsMatches)
{
    // Even numbers go to orders and odd ones to receipts, which makes 125 of each.
    for (int i = 0; i < 250; ++i)
        shell::updateSessionLog(QStringLiteral("message %1").arg(i), std::nullopt,
                                i % 2 ? QStringLiteral("receipts") : QStringLiteral("orders"));
    open();
    EXPECT_EQ(screen->entries().size(), 250u);
    EXPECT_EQ(screen->builtEntries(), SessionLogScreen::kBatch);
    EXPECT_EQ(screen->entries().front().message, "message 249");
    // Together with the first batch, two more steps must cover all 250 entries, and the count ends
    // at the number of entries, not beyond it.
    screen->showOlder();
    screen->showOlder();
    EXPECT_EQ(screen->builtEntries(), 250);
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("listSearch")), Qt::LeftButton);
    auto *filter = screen->findChild<QLineEdit *>(QStringLiteral("sessionLogFilter"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isVisible());
    // There is no settle() before the count, so the filter has to take effect as soon as the text
    // changes.
    filter->setText(QStringLiteral("message 12"));
    // "message 12" and "message 120" ... "message 129".
    EXPECT_EQ(screen->entries().size(), 11u);
    // No message contains this word, so the matches come from the address, and the capitals show
    // that case is ignored. The count rises from 11 to 125 because each filter starts from the
    // whole log again.
    filter->setText(QStringLiteral("RECEIPTS"));
    EXPECT_EQ(screen->entries().size(), 125u);
}

} // namespace
