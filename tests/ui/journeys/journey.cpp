/*
 * Drives the desktop app in process for UI tests: it starts the app on a test database and
 * settings file in the fixture's own folder, then clicks, types and reads widgets as a user would.
 * A start resets the process-wide states before the app is made, and a quit destroys the app
 * before closing the database, so one test can restart on the same folder. The helpers build on
 * each other, from a wait that runs the event loop, through clicking and typing, up to signing in,
 * searching and choosing menu entries. Many of them record a test failure where a step fails and
 * return false or null, so a test can stop there while the message names the page shown.
 */
#include "journey.h"

#include "core/admin/app_action_forms.h"
#include "core/admin/zandoro_application_service.h"
#include "support/await_task.h"

#include "core/db/db_connection.h"
#include "core/lov/local_schedule_program.h"
#include "core/metadata/initial_database.h"
#include "core/foundation/plugin_loader.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "support/event_waits.h"
#include "support/fake_credential_store.h"
#include "support/test_database.h"
#include "ui/app/app_composition.h"
#include "ui/dashboard/home_tabs.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/zan_data_table.h"
#include "ui/login/instance_list.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"
#include "ui/shell/navigator.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <algorithm>

void Journey::SetUp()
{
    startApp();
}

void Journey::TearDown()
{
    quitApp();
}

// Also run in the middle of a test by signInToBackEnd, after quitApp. The folder stays the same
// across both starts, so settings and rows stored in between are what the second start reads. The
// settings and the database must be in place before RunningApp::start.
void Journey::startApp(QSize size)
{
    GlobalStates::reset();
    DeviceDetails::reset();
    LocalScheduleProgram::instance().reset();
    m_prefs = std::make_shared<QSettings>(m_folder.filePath("settings.ini"), QSettings::IniFormat);
    SettingsState::instance().prefs = m_prefs;
    useTestDatabaseIn(m_folder.subdir("data"), InitialDatabase::Contents::shipped);
    const StartOptions options{.dataFolder = m_folder.subdir("data"),
                               // The plugins of this build, which the test program's main names.
                               .pluginFolder = Plugins::folder(),
                               .credentialStore = std::make_shared<FakeCredentialStore>(),
                               .windowSize = size};
    // The exchange clears the flag as it reads it, so a restart within the same test does not
    // install the sample a second time.
    if (std::exchange(m_installSample, false))
        installSampleApplication(options);
    m_app = RunningApp::start(options);
    // ASSERT_TRUE leaves the function it stands in and needs that function to return void. The
    // helpers that return a value use ADD_FAILURE with a return instead.
    ASSERT_TRUE(m_app->window()) << "the window could not be made";
}

// Runs before the app itself is started, so the first window already finds the sample application
// in the database. Other applications in the list are skipped by their code, and the first match
// ends the loop.
void Journey::installSampleApplication(const StartOptions &options)
{
    // The installer runs on the services of the app, put together as the start puts them.
    AppComposition::install(options.dataFolder, options.credentialStore);
    for (const ZandoroApplication &application : ZandoroApplicationService::allApplications()) {
        if (application.code != QLatin1String(InitialDatabase::kSampleApplicationCode))
            continue;
        // awaitTask holds the start back until the installation has ended. No message, or an empty
        // one, counts as success; other text is reported as the reason of the failure.
        const auto message = awaitTask(ZandoroApplicationService().installApplication(application, ZandoroApplicationService::kInstall));
        if (message && !message->isEmpty())
            ADD_FAILURE() << "the sample application did not install: " << message->toStdString();
        return;
    }
    // Reached only when the loop met no application with the sample's code, since a match returns
    // above, even after a failed installation.
    ADD_FAILURE() << "the shipped database lists no sample application";
}

// A second call does nothing, because the first leaves m_app empty. So TearDown can follow a test
// that has already quit the app.
void Journey::quitApp()
{
    if (!m_app)
        return;
    // The app goes first: its pages and services must be gone before the connection they work on
    // is closed and the shared states are reset.
    m_app.reset();
    LocalScheduleProgram::instance().reset();
    DbConnection::instance().close();
    GlobalStates::reset();
    // What was typed into the App Actions forms lives as long as the process; a new start reads
    // back only what Save Document stored.
    AppActionForms::forgetInputs();
    // Writes pending settings to the file, so that the next start finds them there.
    m_prefs->sync();
}

// Null while no app runs or its window holds no navigator; callers check for it before they look
// for children.
QWidget *Journey::topPage() const
{
    auto *navigator = m_app ? window().findChild<Navigator *>() : nullptr;
    return navigator ? navigator->top() : nullptr;
}

// The page's object name identifies it to the tests. The placeholder for a missing page keeps
// failure messages printable and equals no real page name the helpers compare with.
QString Journey::topPageName() const
{
    QWidget *top = topPage();
    return top ? top->objectName() : QStringLiteral("<none>");
}

// Runs the event loop until the condition holds or the time is up, and tells which. Timers,
// animations and queued calls of the app go on meanwhile, which a plain sleep would block.
bool Journey::waitFor(const std::function<bool()> &condition, int ms)
{
    return runEventsUntil(condition, ms);
}

bool Journey::openFromDrawer(const QString &caption)
{
    if (!click(QStringLiteral("openDrawer")))
        return false;
    NavigationListTile *tile = nullptr;
    (void)waitFor([&] {
        // Looked up afresh at each check, as the entries may appear only once the drawer is open.
        // Hidden tiles with the same caption are passed over.
        for (NavigationListTile *t : window().findChildren<NavigationListTile *>())
            if (t->isVisible() && t->caption() == caption)
                tile = t;
        return tile != nullptr;
    });
    if (!tile) {
        ADD_FAILURE() << "no " << caption.toStdString() << " entry in the drawer";
        return false;
    }
    // Returns right after the click; the caller has to wait for the page the entry leads to.
    QTest::mouseClick(tile, Qt::LeftButton);
    return true;
}

// Waits for the button to appear, so it can directly follow a step that opens a page. True means
// the click was sent, not that its effect has taken place.
bool Journey::click(const QString &buttonName)
{
    auto *button = waitForVisible<QAbstractButton>(buttonName);
    if (!button) {
        ADD_FAILURE() << "no visible button " << buttonName.toStdString() << " on " << topPageName().toStdString();
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

namespace {

// Types as the user does into a line or the two lines of a long text: in, everything selected,
// the keys, out. Focus changes run the field's checks; offscreen windows never get focus, so they
// are sent.
template <class Input>
void typeInto(Input *input, const QString &text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(input, &in);
    // With the old text selected, the first key replaces it. An empty text sends no key, so the
    // field then keeps what it held.
    input->selectAll();
    QTest::keyClicks(input, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(input, &out);
}

} // namespace

// Looks for a one-line input first and for a long text second. A null control ends in the recorded
// failure below, so callers may pass the result of a lookup unchecked, as searchLocalTable does.
bool Journey::type(QWidget *control, const QString &text)
{
    if (auto *input = control ? control->findChild<QLineEdit *>() : nullptr) {
        typeInto(input, text);
        // Runs whatever is tied to the end of editing. QPlainTextEdit has no such signal, so the
        // branch below relies on the focus change alone.
        Q_EMIT input->editingFinished();
        return true;
    }
    // A field holding a long text shows it on two lines.
    if (auto *lines = control ? control->findChild<QPlainTextEdit *>() : nullptr) {
        typeInto(lines, text);
        return true;
    }
    ADD_FAILURE() << "no text input in " << (control ? control->objectName().toStdString() : "<none>");
    return false;
}

// The texts come in the order of the names listed here, not in the order they appeared. Hidden
// labels and empty ones are left out, so a message that has closed again is no longer found.
QStringList Journey::shownMessages() const
{
    QStringList texts;
    for (const char *name : {"sheetText", "snackBarText", "dialogMessage", "formMessageText", "largeMessage"})
        for (QLabel *label : window().findChildren<QLabel *>(QLatin1String(name)))
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
    return texts;
}

// Writes through the same QSettings object that startApp hands to SettingsState, so it needs a
// started app. The sync puts the value in the file at once.
void Journey::setSetting(const QString &key, const QVariant &value)
{
    m_prefs->setValue(key, value);
    m_prefs->sync();
}

void Journey::grab(const QString &name) const
{
    QTest::qWait(400); // a page just pushed is still fading in
    QDir().mkpath(QStringLiteral("screenshots"));
    window().grab().save(QStringLiteral("screenshots/journey_") + name + QStringLiteral(".png"));
}

InstanceListWidget *Journey::loginCard() const
{
    auto *list = waitForVisible<InstanceListWidget>(QStringLiteral("instanceLov"));
    if (!list)
        ADD_FAILURE() << "no login card; the window shows " << topPageName().toStdString();
    return list;
}

bool Journey::pressSignIn()
{
    if (!click(QStringLiteral("loginBtn")))
        return false;
    // Compares the start of the name only, so a dashboard whose name goes on after this prefix
    // counts too.
    if (!waitFor([&] { return topPageName().startsWith(QLatin1String("DefaultDashboard")); })) {
        ADD_FAILURE() << "no dashboard after signing in; the window shows " << topPageName().toStdString() << " "
                      << shownMessages().join(" / ").toStdString();
        return false;
    }
    return true;
}

// For an instance that asks for no user name or password; signInToBackEnd fills those in.
bool Journey::signIn(const QString &instanceKey)
{
    InstanceListWidget *list = loginCard();
    if (!list)
        return false;
    list->choose(list->indexOfKey(instanceKey));
    return pressSignIn();
}

void Journey::addNavigationGroups(const QStringList &codes)
{
    for (const QString &code : codes) {
        Value group = {{"group_code", code.toStdString()}, {"group_name", (code + QStringLiteral(" goods")).toStdString()}};
        DbConnection::instance().insertObject(QStringLiteral("navigation_group"), group);
    }
}

// Without a page or tabs the loop does not run, and the lookup ends in the same failure as a
// missing tab.
QWidget *Journey::openSampleApplicationTab()
{
    auto *tabs = topPage() ? topPage()->findChild<HomeTabs *>(QStringLiteral("homeTabs")) : nullptr;
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QLatin1String("OTH")) {
            tabs->setCurrentIndex(i);
            return tabs->widget(i);
        }
    }
    ADD_FAILURE() << "no tab of the sample application on " << topPageName().toStdString();
    return nullptr;
}

// Stores the instance, restarts the app so that the card lists it, then signs in with the name and
// password. Pages and widgets a test held before this call are gone afterwards.
bool Journey::signInToBackEnd(const Value &instance, const QString &userName, const QString &password)
{
    // Inserting works on a copy, so the caller's instance stays as it was.
    Value row = instance;
    const qint64 id = DbConnection::instance().insertObject(QStringLiteral("app_instance"), row);
    if (id <= 0) {
        ADD_FAILURE() << "the instance was not stored";
        return false;
    }
    // The login card lists the instances read at start.
    quitApp();
    startApp();
    InstanceListWidget *list = loginCard();
    if (!list)
        return false;
    int index = -1;
    // The row's id is the end of the entry's key. The underscore belongs to the comparison: id 7
    // matches a key ending in "_7" but not one ending in "_17".
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i, InstanceListWidget::keyRole).toString().endsWith(QLatin1Char('_') + QString::number(id)))
            index = i;
    if (index < 0) {
        ADD_FAILURE() << "the login card does not list the instance";
        return false;
    }
    // The instance is chosen before the two boxes are looked for, since the card is expected to
    // show them for this choice.
    list->choose(index);
    auto *user = waitForVisible<QLineEdit>(QStringLiteral("userName"));
    auto *secret = waitForVisible<QLineEdit>(QStringLiteral("password"));
    if (!user || !secret) {
        ADD_FAILURE() << "the login card asks for no user name and password";
        return false;
    }
    QTest::keyClicks(user, userName);
    QTest::keyClicks(secret, password);
    return pressSignIn();
}

bool Journey::tapMenuElement(const QString &path)
{
    // The element's own box or list row takes the click, as the user's finger does.
    auto *found = waitForVisible<PrimaryNavigationElement>(QStringLiteral("menuElement_") + path);
    // An element without direct child widgets is reported like a missing one, which also keeps
    // front() below from being called on an empty list.
    if (!found || found->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) {
        ADD_FAILURE() << "no menu " << path.toStdString() << " on " << topPageName().toStdString();
        return false;
    }
    QTest::mouseClick(found->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).front(), Qt::LeftButton);
    return true;
}

EntitySearchScreen *Journey::openLocalTable(const QString &table)
{
    // From the dashboard, "Local" opens the module of the local tables first.
    if (topPageName() != QLatin1String("moduleDashboard") && !tapMenuElement(QStringLiteral("LOCAL_ADMIN")))
        return nullptr;
    // When the module was already on top, no tap was made and this holds at the first check.
    if (!waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) {
        ADD_FAILURE() << "\"Local\" did not open its module; the window shows " << topPageName().toStdString();
        return nullptr;
    }
    if (!tapMenuElement(table))
        return nullptr;
    auto *screen = waitForVisible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen"));
    if (!screen)
        ADD_FAILURE() << "the menu " << table.toStdString() << " opened no search; the window shows "
                      << topPageName().toStdString();
    return screen;
}

// Fills the criteria in the given order and gives up at the first control that takes no text. An
// empty perPage leaves the page size as the screen shows it.
SearchResultScreen *Journey::searchLocalTable(const QString &table, const QList<std::pair<QString, QString>> &criteria,
                                              const QString &perPage)
{
    EntitySearchScreen *screen = openLocalTable(table);
    if (!screen)
        return nullptr;
    for (const auto &[name, text] : criteria)
        if (!type(screen->findChild<QWidget *>(QStringLiteral("searchControl_") + name), text))
            return nullptr;
    if (!perPage.isEmpty()) {
        auto *size = screen->findChild<QLineEdit *>(QStringLiteral("PerPage"));
        size->selectAll();
        QTest::keyClicks(size, perPage);
    }
    return search(screen);
}

bool Journey::pressSearch(EntitySearchScreen *screen)
{
    auto *button = screen ? screen->findChild<QAbstractButton *>(QStringLiteral("searchButton")) : nullptr;
    if (!button) {
        ADD_FAILURE() << "no search button";
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    // The search page may be destroyed while events run. The QPointer then turns null, and a page
    // that is gone counts as done searching.
    const QPointer<EntitySearchScreen> searching(screen);
    return waitFor([&] { return !searching || !searching->isSearching(); });
}

SearchResultScreen *Journey::search(EntitySearchScreen *screen)
{
    // Kept for comparison only, so that the page on top before the search is not taken for its
    // result.
    QWidget *before = topPage();
    if (!pressSearch(screen))
        return nullptr;
    SearchResultScreen *result = nullptr;
    (void)waitFor([&] {
        result = qobject_cast<SearchResultScreen *>(topPage());
        return result && result != before;
    });
    if (!result)
        ADD_FAILURE() << "no result page; the window shows " << topPageName().toStdString() << " "
                      << shownMessages().join(" / ").toStdString();
    return result;
}

// Null when the result is shown as cards; rows and chooseRowEntry use this to tell the two views
// apart.
ZanDataTable *Journey::grid(SearchResultScreen *result)
{
    return result ? result->findChild<ZanDataTable *>() : nullptr;
}

namespace {

// The result cards of the list view, in row order.
QList<QWidget *> resultCards(SearchResultScreen *result)
{
    QList<QWidget *> cards;
    if (!result)
        return cards;
    // Visibility is asked relative to the result page, so its cards count even while the page
    // itself is not on screen.
    for (QWidget *card : result->findChildren<QWidget *>(QStringLiteral("resultCard")))
        if (card->isVisibleTo(result))
            cards << card;
    // findChildren follows the object tree, which need not match the rows, so the cards are sorted
    // by the row number they carry.
    std::sort(cards.begin(), cards.end(),
              [](QWidget *a, QWidget *b) { return a->property("rowIndex").toInt() < b->property("rowIndex").toInt(); });
    return cards;
}

} // namespace

// The texts depend on the view: a grid row gives the cells of its columns, such as "GL | General
// ledger" for two columns, while a card gives just its title. A card without a title label adds no
// entry.
QStringList Journey::rows(SearchResultScreen *result)
{
    QStringList shown;
    if (ZanDataTable *table = grid(result)) {
        const DataGridModel *model = table->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->data(model->index(r, c), Qt::DisplayRole).toString();
            shown << cells.join(QStringLiteral(" | "));
        }
        return shown;
    }
    for (QWidget *card : resultCards(result))
        if (auto *title = card->findChild<QLabel *>(QStringLiteral("resultCardTitle")))
            shown << title->text();
    return shown;
}

namespace {

// The entry must match in full: "Save && close" in the menu is found as "Save & close", but a
// single "&" marking a shortcut letter stays in the text. On a miss, the failure lists the raw
// texts.
bool triggerEntry(QMenu *menu, const QString &entry, const QString &where)
{
    QStringList offered;
    for (QAction *action : menu->actions()) {
        // A menu shows "&&" as one "&".
        if (QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")).trimmed() == entry) {
            action->trigger();
            return true;
        }
        offered << action->text();
    }
    ADD_FAILURE() << where.toStdString() << " offers no " << entry.toStdString() << " among "
                  << offered.join(", ").toStdString();
    return false;
}

} // namespace

QMenu *Journey::openMenu(const QString &buttonName)
{
    auto *button = waitForVisible<QToolButton>(buttonName);
    if (!button) {
        ADD_FAILURE() << "no menu button " << buttonName.toStdString() << " on " << topPageName().toStdString();
        return nullptr;
    }
    // A menu set on the button would open modally on a click: it is read directly.
    QMenu *menu = button->menu();
    // The button carries no menu of its own, so one may be made on the click; it is then found as
    // a visible child of the button. The caller closes it.
    if (!menu) {
        QTest::mouseClick(button, Qt::LeftButton);
        (void)waitFor([&] {
            for (QMenu *shown : button->findChildren<QMenu *>())
                if (shown->isVisible())
                    menu = shown;
            return menu != nullptr;
        });
    }
    if (!menu)
        ADD_FAILURE() << buttonName.toStdString() << " opened no menu";
    return menu;
}

bool Journey::chooseFromMenu(const QString &buttonName, const QString &entry)
{
    QMenu *menu = openMenu(buttonName);
    if (!menu)
        return false;
    const bool chosen = triggerEntry(menu, entry, buttonName);
    // Triggering an action from code does not close a menu that is open, so it is closed here,
    // whether or not the entry was found.
    menu->close();
    return chosen;
}

// Gives the texts as the actions hold them, with "&&" left doubled, unlike the comparison in
// triggerEntry. An empty list also results when no menu opened, with the failure already recorded.
QStringList Journey::menuEntries(const QString &buttonName)
{
    QMenu *menu = openMenu(buttonName);
    if (!menu)
        return {};
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->text();
    menu->close();
    return entries;
}

// Triggers the entry on the row's menu without opening it, so there is nothing to close. The row
// number counts from zero in the order shown.
bool Journey::chooseRowEntry(SearchResultScreen *result, int shownRow, const QString &entry)
{
    QWidget *view = nullptr;
    if (ZanDataTable *table = grid(result)) {
        view = table->actionViewAt(shownRow);
    } else {
        const QList<QWidget *> cards = resultCards(result);
        // A row past the last card gives null and ends in the "has no menu" failure below.
        view = shownRow < cards.size() ? cards[shownRow] : nullptr;
    }
    // A grid's row view is the menu button itself; a card holds one.
    auto *button = qobject_cast<QToolButton *>(view);
    if (!button && view)
        button = view->findChild<QToolButton *>();
    QMenu *menu = button ? button->menu() : nullptr;
    if (!menu) {
        ADD_FAILURE() << "row " << shownRow << " has no menu";
        return false;
    }
    return triggerEntry(menu, entry, QStringLiteral("row %1").arg(shownRow));
}

// Records no failure for a missing field: the placeholder it returns makes the test's own
// comparison fail and names the field.
QString Journey::fieldText(const QString &name) const
{
    QWidget *top = topPage();
    auto *field = top ? top->findChild<QWidget *>(QStringLiteral("field_") + name) : nullptr;
    auto *input = field ? field->findChild<QLineEdit *>() : nullptr;
    if (auto *lines = !input && field ? field->findChild<QPlainTextEdit *>() : nullptr)
        return lines->toPlainText();
    return input ? input->text() : QStringLiteral("<no field %1>").arg(name);
}

QStringList Journey::shownFields(QWidget *scope)
{
    QStringList fields;
    for (QWidget *field : scope->findChildren<QWidget *>()) {
        if (!field->objectName().startsWith(QLatin1String("field_")) || !field->isVisible())
            continue;
        auto *label = field->findChild<QLabel *>(QStringLiteral("fieldLabel"));
        auto *input = field->findChild<QLineEdit *>();
        auto *lines = input ? nullptr : field->findChild<QPlainTextEdit *>();
        // A disabled input counts as read-only too. A field with neither kind of text input is
        // listed as editable.
        const bool readOnly = (input && (input->isReadOnly() || !input->isEnabled()))
            || (lines && (lines->isReadOnly() || !lines->isEnabled()));
        // The first 6 characters are the "field_" prefix, so "field_module_name" labelled "Name"
        // and open for typing becomes "module_name | Name | editable". A missing label leaves its
        // place empty.
        fields << field->objectName().mid(6) + QStringLiteral(" | ") + (label ? label->text().trimmed() : QString())
                + (readOnly ? QStringLiteral(" | read-only") : QStringLiteral(" | editable"));
    }
    return fields;
}

void Journey::openLineCard(QWidget *card)
{
    // Opening a section can bring further headers into view, so a second pass opens those.
    // Sections nested deeper than two levels stay closed.
    for (int depth = 0; depth < 2; ++depth) {
        for (QWidget *header : card->findChildren<QWidget *>(QStringLiteral("expansionHeader")))
            if (header->isVisible()) {
                auto *tile = qobject_cast<ZanExpansionTile *>(header->parentWidget());
                // A click on an open section would close it again, so only closed ones are
                // clicked.
                if (tile && !tile->isExpanded())
                    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
            }
        QTest::qWait(300); // a section opens animated
    }
}
