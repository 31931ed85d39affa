/*
 * Covers the session log from key to screen: a key names an entity and a time, updateSessionLog
 * stores a message under it, and showLastSessionLog copies the newest message to the form message.
 * Stored keys carry a hidden sequence that visibleSessionLogKey removes. The clock can be
 * replaced, which lets a test write several messages at one instant.
 */
#include "core/shell/change_notifiers.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "core/shell/session_log.h"

#include "core/foundation/value.h"

#include <QRegularExpression>

#include <vector>

#include <gtest/gtest.h>

namespace {

class SessionLog : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override
    {
        // The replaced clock is dropped by passing an empty function, so later tests do not get a
        // frozen time.
        GlobalStates::setSessionLogClock({});
        GlobalStates::reset();
    }
};

TEST_F(SessionLog, KeysNameTheEntityOrUnknownAndTheTime)
{
    // The last three digits are optional because the real clock may fall on a whole millisecond,
    // and then no microseconds are written.
    const QRegularExpression stamp(R"( - at - \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?$)");
    const QString withUrl = GlobalStates::getSessionLogKey(QStringLiteral("PurchaseOrders"));
    EXPECT_TRUE(withUrl.startsWith("Action of - PurchaseOrders - at - "));
    EXPECT_TRUE(stamp.match(withUrl).hasMatch()) << withUrl.toStdString();
    EXPECT_TRUE(GlobalStates::getSessionLogKey(std::nullopt).startsWith("Action of - Unknown Entity - at - "));
}

TEST_F(SessionLog, StampCarriesMicrosecondsOnlyWhenThereAreAny)
{
    // Built from local time and scaled to microseconds, so the expected text does not depend on
    // the machine's time zone. Adding 5 turns .089 into .089005, padded to three digits.
    const qint64 base = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(GlobalStates::sessionLogTimeStamp(base), "2026-03-04 05:06:07.089");
    EXPECT_EQ(GlobalStates::sessionLogTimeStamp(base + 5), "2026-03-04 05:06:07.089005");
}

TEST_F(SessionLog, LastMessageBecomesTheFormMessage)
{
    ScreenState::changeNotifiers().setFormMessage("before");
    // With an empty log the call leaves the current form message alone instead of blanking it.
    shell::showLastSessionLog();
    EXPECT_EQ(ScreenState::changeNotifiers().formMessage(), "before");

    shell::updateSessionLog("first");
    shell::updateSessionLog("second", std::nullopt, QStringLiteral("Receipts"));
    shell::showLastSessionLog();
    EXPECT_EQ(ScreenState::changeNotifiers().formMessage(), "second");
}

// Two saves answered within one tick of the clock: both messages stay, each under a key that
// reads as the visible format, and their order is the order they were written in.
TEST_F(SessionLog, MessagesOfTheSameInstantKeepApart)
{
    const qint64 instant = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 250)).toMSecsSinceEpoch() * 1000;
    GlobalStates::setSessionLogClock([instant] { return instant; });
    struct Case {
        QString message;
        std::optional<QString> url;
        QString visibleKey;
    };
    // The second and third entries are equal in message, entity and time, so just the sequence can
    // keep them apart.
    const std::vector<Case> cases{
        {"Order 1 saved", QStringLiteral("PurchaseOrders"), "Action of - PurchaseOrders - at - 2026-03-05 14:07:09.250"},
        {"Order 2 saved", QStringLiteral("PurchaseOrders"), "Action of - PurchaseOrders - at - 2026-03-05 14:07:09.250"},
        {"Order 2 saved", QStringLiteral("PurchaseOrders"), "Action of - PurchaseOrders - at - 2026-03-05 14:07:09.250"},
        {"No entity", std::nullopt, "Action of - Unknown Entity - at - 2026-03-05 14:07:09.250"},
    };
    for (const Case &c : cases)
        shell::updateSessionLog(c.message, std::nullopt, c.url);
    const Value &log = ScreenState::instance().sessionLog;
    // Must stop the test on a mismatch, since the loop below uses the log's position as an index
    // into the cases.
    ASSERT_EQ(log.size(), cases.size()) << "no message replaced another";
    std::size_t i = 0;
    for (auto it = log.items().begin(); it != log.items().end(); ++it, ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GlobalStates::visibleSessionLogKey(fromStd(it.key())), cases[i].visibleKey);
        EXPECT_NE(fromStd(it.key()), cases[i].visibleKey) << "the stored key carries its sequence";
        EXPECT_EQ(value::toQString(it.value()), cases[i].message);
    }
    shell::showLastSessionLog();
    EXPECT_EQ(ScreenState::changeNotifiers().formMessage(), "No entity");
}

TEST_F(SessionLog, AVisibleKeyIsTheStoredKeyWithoutItsSequence)
{
    // A key without the separator comes back unchanged; otherwise the text is cut at the 0x1F
    // character, dropping it and the 7 behind it.
    EXPECT_EQ(GlobalStates::visibleSessionLogKey(QStringLiteral("Action of - X - at - 1")), "Action of - X - at - 1");
    EXPECT_EQ(GlobalStates::visibleSessionLogKey(QStringLiteral("Action of - X - at - 1") + QChar(0x1F) + "7"),
              "Action of - X - at - 1");
}

} // namespace
