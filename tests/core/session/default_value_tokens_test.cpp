/*
 * Checks how default-value tokens such as QV_UNIQUE_ID turn into text. Most tests pass a source
 * with a fixed clock, a predictable id counter and canned login details, which makes the expected
 * text exact; the last one leaves the source out and goes through the process-wide session state.
 * An absent answer means that the token overrides nothing, which is different from an override
 * with empty text.
 */
#include "core/session/default_value_tokens.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

class FixedSource : public DefaultValueSource {
public:
    explicit FixedSource(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    qint64 microsecondsSinceEpoch() const override { return 1734120000123456; }
    qint64 nextUniqueId() override { return ++m_lastId; }
    // Only EBS1 has details; other codes get a null value, which stands for a login without any
    // data.
    Value userDetails(const QString &instanceCode) const override
    {
        return instanceCode == QLatin1String("EBS1") ? Value::parse(R"({"USER_NAME":"JDOE","ORG_ID":204,"X":null})")
                                                      : Value(nullptr);
    }

private:
    QDateTime m_now;
    // The counter is raised before it is returned, so the first id handed out is 42.
    qint64 m_lastId = 41;
};

QDateTime at(int y, int m, int d, int h = 9, int min = 5, int s = 7)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

TEST(DefaultValueTokens, ValuesOfEachToken)
{
    FixedSource source(at(2026, 3, 1, 9, 5, 7));
    struct Case {
        std::optional<QString> token;
        std::optional<QString> expected;
    };
    // Text holding both "{{" and "}}" gives an empty override, even with the two in reverse order,
    // while "{{orgId" has only one of them and stays absent. Tokens are matched in exact letter
    // case, so "qv_user_id" is not one.
    const std::vector<Case> cases = {
        {QStringLiteral("QV_CURRENT_DATE_TIME"), QStringLiteral("2026-02-28 00:00:00")},
        {QStringLiteral("QV_CURRENT_DATE_TIME_EBS_ALWAYS"), QStringLiteral("2026-02-28 00:00:00")},
        {QStringLiteral("QV_EBS_USERNAME"), QStringLiteral("OPERATIONS")},
        {QStringLiteral("QV_USER_ID_ALWAYS"), QStringLiteral("1")},
        {QStringLiteral("QV_CURRENT_TIME"), QStringLiteral("3/1/2026")},
        {QStringLiteral("QV_CURRENT_DATE_ALWAYS"), QStringLiteral("09:05:07")},
        {QStringLiteral("QV_TIMESTAMP"), QStringLiteral("1734120000123456")},
        {QStringLiteral("{{orgId}}"), QString()},
        {QStringLiteral("x }} and {{"), QString()},
        {QStringLiteral("{{orgId"), std::nullopt},
        {QStringLiteral("today"), std::nullopt},
        {QStringLiteral("qv_user_id"), std::nullopt},
        {QStringLiteral("QV_EXISTING_VALUE"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getDefaultValueOverride(c.token, {}, {}, source), c.expected) << c.token.value_or(QStringLiteral("<absent>")).toStdString();
}

TEST(DefaultValueTokens, DayBeforeCrossesYearEndAndLeapDay)
{
    // The result is the previous day at midnight: one second into 2027 gives 2026-12-31, and 1
    // March 2028 gives 29 February because 2028 is a leap year.
    const std::vector<std::pair<QDateTime, QString>> cases = {
        {at(2027, 1, 1, 0, 0, 1), QStringLiteral("2026-12-31 00:00:00")},
        {at(2028, 3, 1), QStringLiteral("2028-02-29 00:00:00")},
        {at(2026, 12, 14, 23, 59, 59), QStringLiteral("2026-12-13 00:00:00")},
    };
    for (const auto &[now, expected] : cases) {
        // The clock is fixed at construction, so every case needs its own source.
        FixedSource source(now);
        EXPECT_EQ(getDefaultValueOverride(QStringLiteral("QV_CURRENT_DATE_TIME_ALWAYS"), {}, {}, source), expected);
    }
}

TEST(DefaultValueTokens, UniqueIdsAreFreshPerCall)
{
    FixedSource source(at(2026, 1, 1));
    EXPECT_EQ(getDefaultValueOverride(QStringLiteral("QV_UNIQUE_ID"), {}, {}, source), QStringLiteral("42"));
    // Both spellings draw from the same counter, hence 43 and not 42 again.
    EXPECT_EQ(getDefaultValueOverride(QStringLiteral("QV_UNIQUE_ID_ALWAYS"), {}, {}, source), QStringLiteral("43"));
}

TEST(DefaultValueTokens, UserDetailsOfTheInstanceLogin)
{
    FixedSource source(at(2026, 1, 1));
    const QString token = QStringLiteral("QV_USER_DETAILS_FROM_SERVER");
    EXPECT_EQ(getDefaultValueOverride(token, QStringLiteral("EBS1"), QStringLiteral("USER_NAME"), source), QStringLiteral("JDOE"));
    // The number 204 is answered as text.
    EXPECT_EQ(getDefaultValueOverride(token, QStringLiteral("EBS1"), QStringLiteral("ORG_ID"), source), QStringLiteral("204"));
    // A null field, a name in the wrong case, an unknown instance and a missing argument all give
    // empty text. An absent answer would fail here, since it does not equal an empty string.
    EXPECT_EQ(getDefaultValueOverride(token, QStringLiteral("EBS1"), QStringLiteral("X"), source), QString());
    EXPECT_EQ(getDefaultValueOverride(token, QStringLiteral("EBS1"), QStringLiteral("user_name"), source), QString());
    EXPECT_EQ(getDefaultValueOverride(token, QStringLiteral("OTHER"), QStringLiteral("USER_NAME"), source), QString());
    EXPECT_EQ(getDefaultValueOverride(token, std::nullopt, QStringLiteral("USER_NAME"), source), QString());
    EXPECT_EQ(getDefaultValueOverride(token, QStringLiteral("EBS1"), std::nullopt, source), QString());
}

TEST(DefaultValueTokens, AppSourceReadsTheProcessWideState)
{
    // There is no fixture here, so the test clears the shared state itself, before and after.
    GlobalStates::reset();
    SessionState::instance().userDetailsFormServer[QStringLiteral("EBS1")] = Value::parse(R"({"USER_ID":1015})");
    EXPECT_EQ(getUserDetailsFromServerData(QStringLiteral("USER_ID"), QStringLiteral("EBS1")), QStringLiteral("1015"));
    // With no source passed, the ids come from the application's own counter. Their values depend
    // on the run, so only their rising order is checked.
    const auto first = getDefaultValueOverride(QStringLiteral("QV_UNIQUE_ID"));
    const auto second = getDefaultValueOverride(QStringLiteral("QV_UNIQUE_ID"));
    ASSERT_TRUE(first && second);
    EXPECT_GT(second->toLongLong(), first->toLongLong());
    GlobalStates::reset();
}
