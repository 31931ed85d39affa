#pragma once

#include "core/foundation/value.h"
#include "support/temp_dir.h"
#include "ui/app/app_start.h"
#include "ui/shell/main_window.h"

#include <QSize>
#include <QString>
#include <QVariant>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class EntitySearchScreen;
class InstanceListWidget;
class QMenu;
class QSettings;
class SearchResultScreen;
class ZanDataTable;

// The app as a user starts it, on a data folder of the test's own: started as `main` starts it
// (RunningApp::start), on the shipped database in that folder, the real window offscreen, no fakes
// but the credential store. Quitting and starting again keeps the folder, as closing and
// reopening the app does. The helpers walk the roads a
// user walks (click, type) and read what the user sees; each fails the test with what it saw
// when the road ends early, and answers null or false then.
class Journey : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the app on the data folder, at the window size given.
    void startApp(QSize size = QSize(1280, 800));
    // Quits it: the window goes, the database is closed and the process state is forgotten.
    void quitApp();

    [[nodiscard]] MainWindow &window() const { return *m_app->window(); }
    [[nodiscard]] QWidget *topPage() const;
    [[nodiscard]] QString topPageName() const;
    [[nodiscard]] static bool waitFor(const std::function<bool()> &condition, int ms = 15000);
    // The first visible widget of that class and object name in the window (dialogs included).
    template <typename W>
    [[nodiscard]] W *visible(const QString &name) const
    {
        for (W *w : window().findChildren<W *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    template <typename W>
    [[nodiscard]] W *waitForVisible(const QString &name, int ms = 15000) const
    {
        W *found = nullptr;
        // Null when it never showed: the caller checks the widget, not the wait.
        (void)waitFor([&] { return (found = visible<W>(name)) != nullptr; }, ms);
        return found;
    }
    // Clicks the visible button of that name; false (and a failure) when there is none.
    bool click(const QString &buttonName);
    // Opens the side drawer of the page on top and taps its entry of that caption; false (and a
    // failure) when the drawer has none.
    bool openFromDrawer(const QString &caption);
    // Types into the line edit of a form or search field (its control "field_<name>" or
    // "searchControl_<name>"), replacing its text, and leaves the field as a user does.
    bool type(QWidget *control, const QString &text);
    // The texts of the bottom sheets, snack bars and messages shown so far, oldest first.
    [[nodiscard]] QStringList shownMessages() const;
    // Writes a setting of the app's settings file, as the settings screen does.
    void setSetting(const QString &key, const QVariant &value);
    // Saves a picture of the window under the build folder.
    void grab(const QString &name) const;

    // Signs in to the instance of that list key on the login card; true on its dashboard.
    bool signIn(const QString &instanceKey = QStringLiteral("Instance_Sample_0"));
    // Adds the instance (an app_instance row) as the instance screen stores it, starts the app again
    // so the login card lists it, chooses it there, types the user name and password and signs in;
    // true on its dashboard.
    bool signInToBackEnd(const Value &instance, const QString &userName, const QString &password);
    // On the dashboard, the sample application's tab ("OTH") chosen; answers its page, or null
    // (and a failure) when the dashboard has no such tab.
    QWidget *openSampleApplicationTab();
    // Taps the visible menu element (a module or menu button of a dashboard) of that path, as a
    // finger does; false (and a failure) when the page has none.
    bool tapMenuElement(const QString &path);
    // From the dashboard (or the local tables' module already open): the "Local" button of the
    // configuration tab, then the table's menu; answers the table's search screen.
    EntitySearchScreen *openLocalTable(const QString &table);
    // Opens the search of a local table, types the criteria given (field name, text) and the page
    // size when given, and searches; answers the result page.
    SearchResultScreen *searchLocalTable(const QString &table, const QList<std::pair<QString, QString>> &criteria = {},
                                         const QString &perPage = QString());
    // Presses "Search" and waits until the search has ended.
    bool pressSearch(EntitySearchScreen *screen);
    // Presses "Search" and answers the result page.
    SearchResultScreen *search(EntitySearchScreen *screen);
    // The result grid of a result page, and each shown row as its cell texts joined by " | ".
    [[nodiscard]] static ZanDataTable *grid(SearchResultScreen *result);
    [[nodiscard]] static QStringList rows(SearchResultScreen *result);
    // Chooses an entry ("View", "Delete", ...) of a shown row's menu; false when the row or the
    // entry is not there.
    bool chooseRowEntry(SearchResultScreen *result, int shownRow, const QString &entry);
    // Chooses an entry of the menu behind the visible tool button of that name ("searchMenu",
    // "formMenuButton", "navBarActions").
    bool chooseFromMenu(const QString &buttonName, const QString &entry);
    // The entries of that menu as the user reads them (the menu opened and closed again); empty
    // (and a failure) when there is no such menu.
    QStringList menuEntries(const QString &buttonName);
    // Stores navigation groups of those codes (named "<code> goods"), as the local table's form
    // would: rows for a journey to find, page through or delete.
    static void addNavigationGroups(const QStringList &codes);
    // Each shown field of the scope as "name | label | read-only or editable".
    [[nodiscard]] static QStringList shownFields(QWidget *scope);
    // Opens a line card of a form's lines, then its section of fields, as a user taps them.
    static void openLineCard(QWidget *card);
    // The text of a form field's input on the top page.
    [[nodiscard]] QString fieldText(const QString &name) const;

    TempDir m_folder;
    // A new data folder holds no installed application, so the app opens on the Applications
    // screen. Most journeys start where a user stands once the sample application is installed
    // (the login card): the first start installs it through the installer, unless a fixture
    // clears this before SetUp.
    bool m_installSample = true;

private:
    // Opens the menu behind the visible tool button of that name; null (and a failure) without one.
    QMenu *openMenu(const QString &buttonName);
    void installSampleApplication(const StartOptions &options);
    // The login card, once shown (a failure when it never shows).
    [[nodiscard]] InstanceListWidget *loginCard() const;
    // Presses "Sign in" and waits for the dashboard.
    bool pressSignIn();

    std::shared_ptr<QSettings> m_prefs;
    std::unique_ptr<RunningApp> m_app;
};
