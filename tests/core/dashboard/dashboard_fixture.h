/*
 * Gives dashboard tests their own database and swaps the process-wide shell services for fakes
 * that write down what they are asked. A test acts and then reads the lists of those fakes. A
 * derived fixture with its own SetUp has to call this one before it touches the database.
 */
#pragma once

#include "core/db/db_connection.h"
#include "core/foundation/value.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

#include <QList>

#include <gtest/gtest.h>

// Records the pages opened instead of showing them.
class DashboardRecordingNavigation : public ShellNavigation {
public:
    // Pushing and replacing fill separate lists, so a test can tell how a page was opened as well
    // as which.
    void push(QObject *, const PageRequest &request) override { pushed.append(request); }
    void replaceAll(QObject *, const PageRequest &request) override { replaced.append(request); }
    QList<PageRequest> pushed;
    QList<PageRequest> replaced;
};

// Keeps the texts only; colour, duration and context are dropped.
class DashboardSheets : public ShellNotices {
public:
    void showSheet(QObject *, const SheetRequest &request) override { sheets << request.text; }
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { snacks << text; }
    QStringList sheets;
    QStringList snacks;
};

// The schema database in a folder of the test's own, fresh process state, and recording fakes for
// the window's navigation, notices and dialogs.
class DashboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        useTestDatabaseIn(m_dir.path());
        // Each setter returns what was installed before, which is kept for TearDown to put back.
        m_previousNavigation = ShellServices::setNavigation(&navigation);
        m_previousNotices = ShellServices::setNotices(&notices);
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
        // Comes after the reset, and fixes the screen size independently of the machine.
        DeviceDetails::setAll(QSizeF(1280, 800));
    }
    void TearDown() override
    {
        // The services hold pointers to members of this fixture, so they must be let go before it
        // is destroyed.
        ShellServices::setNavigation(m_previousNavigation);
        ShellServices::setNotices(m_previousNotices);
        DialogServices::setDialogs(m_previousDialogs);
        // Closed while m_dir still exists, since members are destroyed after TearDown.
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    // Runs one statement with bound values on the test database.
    static void exec(const char *sql, const SqlParams &params = {})
    {
        DbConnection::instance().database().exec(sql, params);
    }
    // Read it straight after the insert it belongs to; another insert on this connection replaces
    // the value.
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }

    TempDir m_dir;
    DashboardRecordingNavigation navigation;
    DashboardSheets notices;
    ScriptedDialogs dialogs;

private:
    ShellNavigation *m_previousNavigation = nullptr;
    ShellNotices *m_previousNotices = nullptr;
    DialogService *m_previousDialogs = nullptr;
};
