#include "core/shell/change_notifiers.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "core/shell/session_log.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class SessionLog : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_F(SessionLog, KeysNameTheEntityOrUnknownAndTheTime)
{
    const QRegularExpression stamp(R"( - at - \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?$)");
    const QString withUrl = GlobalStates::getSessionLogKey(QStringLiteral("PurchaseOrders"));
    EXPECT_TRUE(withUrl.startsWith("Action of - PurchaseOrders - at - "));
    EXPECT_TRUE(stamp.match(withUrl).hasMatch()) << withUrl.toStdString();
    EXPECT_TRUE(GlobalStates::getSessionLogKey(std::nullopt).startsWith("Action of - Unknown Entity - at - "));
}

TEST_F(SessionLog, StampCarriesMicrosecondsOnlyWhenThereAreAny)
{
    const qint64 base = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(GlobalStates::sessionLogTimeStamp(base), "2026-03-04 05:06:07.089");
    EXPECT_EQ(GlobalStates::sessionLogTimeStamp(base + 5), "2026-03-04 05:06:07.089005");
}

TEST_F(SessionLog, LastMessageBecomesTheFormMessage)
{
    ScreenState::changeNotifiers().setFormMessage("before");
    shell::showLastSessionLog();
    EXPECT_EQ(ScreenState::changeNotifiers().formMessage(), "before");

    shell::updateSessionLog("first");
    shell::updateSessionLog("second", std::nullopt, QStringLiteral("Receipts"));
    shell::showLastSessionLog();
    EXPECT_EQ(ScreenState::changeNotifiers().formMessage(), "second");
}

} // namespace
