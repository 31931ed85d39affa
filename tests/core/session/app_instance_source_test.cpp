/*
 * Checks how the session loads app instances and keeps those whose application is installed, using
 * an in-memory source in place of a database. A test fills the source that the fixture registers,
 * runs setAppAndInstances or futureTasks to its end through awaitTask, and compares the answer or
 * the lists left in SessionState. Those states are process-wide, so the fixture resets them before
 * and after each test; without that, lists loaded by one test would be kept by the next.
 */
#include "core/metadata/app_instance.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/app_instance_source.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Source : public AppInstanceSource {
public:
    QList<std::shared_ptr<AppInstance>> instances;
    std::optional<QList<std::shared_ptr<ZandoroApplication>>> applications; // absent: the read fails
    bool failInstances = false;
    // Goes up before a possible throw, so failed reads count too; zero proves that the source was
    // not asked at all.
    int instanceReads = 0;

    // As a coroutine it keeps the exception in its task, and the error comes out where the task is
    // awaited, not at the call.
    QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() override
    {
        ++instanceReads;
        if (failInstances)
            throw std::runtime_error("no database");
        co_return instances;
    }
    QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() override
    {
        if (!applications)
            throw std::runtime_error("no table");
        co_return *applications;
    }
};

std::shared_ptr<AppInstance> instance(const QString &code, const QString &applicationCode)
{
    auto i = std::make_shared<AppInstance>();
    i->instanceCode = code;
    i->applicationCode = applicationCode;
    return i;
}

std::shared_ptr<ZandoroApplication> application(const QString &code, qint64 installed)
{
    auto a = std::make_shared<ZandoroApplication>();
    a->code = code;
    a->isInstalled = installed;
    return a;
}

// An absent list and an empty one both give an empty result, and an instance without a code shows
// as "?".
QStringList codes(const std::optional<QList<std::shared_ptr<AppInstance>>> &list)
{
    QStringList out;
    for (const auto &i : list.value_or(QList<std::shared_ptr<AppInstance>>{}))
        out.append(i->instanceCode.value_or("?"));
    return out;
}

class LoadingInstances : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        session::setAppInstanceSource(&m_source);
    }
    void TearDown() override
    {
        // The session holds a plain pointer to a member of this fixture, so it must be withdrawn
        // before the fixture is destroyed.
        session::setAppInstanceSource(nullptr);
        GlobalStates::reset();
    }
    Source m_source;
    // Outlives TearDown's reset, which drops (and so writes) settings a test stored in the
    // state: a folder removed before that write would be made again and left behind.
    TempDir m_dir;
};

TEST_F(LoadingInstances, KeepsInstancesOfInstalledApplicationsOncePerMatchingApplication)
{
    m_source.instances = {instance("A", "ORA"), instance("B", "SAP"), instance("C", "EBS")};
    // Two installed records share the code ORA; SAP is present but not installed; EBS is unknown.
    m_source.applications = {{application("ORA", 1), application("SAP", 0), application("ORA", 1)}};
    // A matches both ORA records and is therefore listed twice, B matches only a record with
    // installed 0, and C matches none.
    const auto loaded = awaitTask(session::setAppAndInstances(true));
    EXPECT_EQ(codes(loaded), QStringList({"A", "A"}));
    EXPECT_EQ(codes(SessionState::instance().loadedAppInstanceList), QStringList({"A", "A"}));
}

TEST_F(LoadingInstances, WithoutApplicationRecordsEveryInstanceCounts)
{
    m_source.instances = {instance("A", "ORA"), instance("B", "SAP")};
    // An empty list is a successful read, unlike an absent one, and it switches the filter off:
    // both instances stay.
    m_source.applications = QList<std::shared_ptr<ZandoroApplication>>{};
    EXPECT_EQ(codes(awaitTask(session::setAppAndInstances(true))), QStringList({"A", "B"}));
}

TEST_F(LoadingInstances, AFailedApplicationReadKeepsThePreviousApplications)
{
    SessionState::instance().allAplications = QList<std::shared_ptr<ZandoroApplication>>{application("SAP", 1)};
    m_source.instances = {instance("A", "ORA"), instance("B", "SAP")};
    // The read now throws, but the error does not reach the caller. The SAP record stored above
    // still filters, so only B is left.
    m_source.applications.reset();
    EXPECT_EQ(codes(awaitTask(session::setAppAndInstances(true))), QStringList({"B"}));
    ASSERT_TRUE(SessionState::instance().allAplications);
    EXPECT_EQ(SessionState::instance().allAplications->size(), 1);
}

TEST_F(LoadingInstances, WithoutReloadLoadedApplicationsAreNotReadAgain)
{
    SessionState::instance().allAplications = QList<std::shared_ptr<ZandoroApplication>>{application("ORA", 1)};
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{instance("kept", "ORA")};
    m_source.instances = {instance("new", "ORA")};
    // Without a reload flag the stored lists are answered as they are; "new" shows up only once
    // true is passed.
    EXPECT_EQ(codes(awaitTask(session::setAppAndInstances(std::nullopt))), QStringList({"kept"}));
    EXPECT_EQ(m_source.instanceReads, 0);
    EXPECT_EQ(codes(awaitTask(session::setAppAndInstances(true))), QStringList({"new"}));
}

TEST_F(LoadingInstances, AFailedInstanceReadFailsTheStartUpTasks)
{
    m_source.failInstances = true;
    EXPECT_THROW(awaitTask(session::futureTasks()), std::runtime_error);
}

TEST_F(LoadingInstances, StartUpTasksAnswerWhetherAnyInstanceIsConfigured)
{
    auto prefs = std::make_shared<QSettings>(m_dir.filePath("s.ini"), QSettings::IniFormat);
    // Stored as text, yet the start-up tasks must deliver the number 5.
    prefs->setValue("NoOfElementsOnTitle", "5");
    SettingsState::instance().prefs = prefs;
    m_source.applications = QList<std::shared_ptr<ZandoroApplication>>{application("ORA", 1)};
    EXPECT_FALSE(awaitTask(session::futureTasks()));
    EXPECT_EQ(SettingsState::instance().noOfElementsOnTitle, 5);
    // The second run has to read the instances again; keeping the empty list of the first run
    // would answer false once more.
    m_source.instances = {instance("A", "ORA")};
    EXPECT_TRUE(awaitTask(session::futureTasks()));
}

} // namespace
