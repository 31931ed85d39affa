#pragma once

#include "core/db/db_connection.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "core/shell/url_opener.h"
#include "support/event_waits.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/kit/test_window.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Records the pages asked for instead of showing them.
class RecordingNavigation : public ShellNavigation {
public:
    void push(QObject *, const PageRequest &request) override { pushed.append(request); }
    void replaceAll(QObject *, const PageRequest &request) override { replaced.append(request); }
    QList<PageRequest> pushed;
    QList<PageRequest> replaced;
};

// Records the forms reopened (the form-opening road stands behind it in the app).
class RecordingFormLinks : public FormLinkNavigation {
public:
    void navigate(QObject *, const FormLinkRequest &request) override { opened.append(request); }
    QList<FormLinkRequest> opened;
};

// Records the addresses handed to the browser.
class RecordingUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    QStringList opened;
};

// A shown window of a chosen size with fakes for every service the navigation pieces call, and
// the schema database (with its local menus) in a folder of the test's own.
class NavigationTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        useTestDatabaseIn(m_dir.subdir("support"));
        m_previousNavigation = ShellServices::setNavigation(&navigation);
        m_previousLinks = ShellServices::setFormLinks(&formLinks);
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
        m_previousOpener = UrlOpeners::setOpener(&browser);
        resizeWindow(QSize(1280, 800));
    }
    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellServices::setNavigation(m_previousNavigation);
        ShellServices::setFormLinks(m_previousLinks);
        DialogServices::setDialogs(m_previousDialogs);
        UrlOpeners::setOpener(m_previousOpener);
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    void resizeWindow(QSize size) { showTestWindow(window, size); }

    // Runs the event loop until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()> &condition, int ms = 2000)
    {
        return runEventsUntil(condition, ms);
    }
    static void settle() { waitFor([] { return false; }, 50); }

    // Saves a picture of the widget under the build folder to look at.
    static void grab(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }

    template <class T = QWidget>
    [[nodiscard]] T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    TempDir m_dir;
    std::unique_ptr<QWidget> window;
    RecordingNavigation navigation;
    RecordingFormLinks formLinks;
    ScriptedDialogs dialogs;
    RecordingUrlOpener browser;

private:
    ShellNavigation *m_previousNavigation = nullptr;
    FormLinkNavigation *m_previousLinks = nullptr;
    DialogService *m_previousDialogs = nullptr;
    UrlOpener *m_previousOpener = nullptr;
};
