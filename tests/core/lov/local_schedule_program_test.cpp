#include "core/lov/local_schedule_program.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class ScheduleQueue : public testing::Test {
protected:
    void SetUp() override
    {
        program().reset();
        program().setPreloader([this](std::shared_ptr<AppInstance>) -> QCoro::Task<void> {
            ++m_started;
            co_return;
        });
    }
    void TearDown() override { program().reset(); }
    static LocalScheduleProgram &program() { return LocalScheduleProgram::instance(); }
    static Request request(const QString &type) { return Request{type, RequestStatus::scheduled, nullptr}; }

    int m_started = 0;
};

TEST_F(ScheduleQueue, EachRequestRunsOnceAndStaysQueued)
{
    program().addRequest(request(QStringLiteral("oracleCloud")));
    EXPECT_EQ(m_started, 1);
    // The same dashboard opened again: a second request; the walk skips the completed first one.
    program().addRequest(request(QStringLiteral("oracleCloud")));
    EXPECT_EQ(m_started, 2);
    program().run();
    EXPECT_EQ(m_started, 2);
    ASSERT_EQ(program().requests().size(), 2);
    for (const Request &r : program().requests())
        EXPECT_EQ(r.status, RequestStatus::completed);
}

TEST_F(ScheduleQueue, RequestWithoutAKindCompletesWithoutPreload)
{
    for (const QString &type : {QStringLiteral("null"), QStringLiteral(""), QStringLiteral("OracleCloud"),
                                QStringLiteral("scan")}) {
        program().addRequest(request(type));
        EXPECT_EQ(program().requests().last().status, RequestStatus::completed) << type.toStdString();
    }
    EXPECT_EQ(m_started, 0);
    program().addRequest(request(QStringLiteral("EntityType.sapHanaCloud")));
    EXPECT_EQ(m_started, 1);
}

} // namespace
