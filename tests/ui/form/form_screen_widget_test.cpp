/*
 * Drives a real EntityFormScreen over the fixture's fake form service and checks what ends up on
 * screen and in the shared shell state. A test first shapes `service->document` or the service's
 * flags, then opens the screen, which sends the load event and waits until the bloc has settled,
 * and only then looks widgets up by their object names. Outcomes are read from those widgets, from
 * the service's counters, from the recorded dialogs and notices, and from process-wide state such
 * as ScreenState and PinnedWindows. After a later click or event the test has to let the work
 * settle again before it checks anything. The dialog test goes without the fixture's screen and
 * embeds the form in a host widget of its own.
 */
#include "entity_form_screen_fixture.h"
#include "fake_back_end.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/metadata/entity_definition.h"
#include "core/foundation/task.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/record/form_entity_action.h"
#include "support/event_waits.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/pinned_windows.h"
#include "core/shell/screen_state.h"
#include "support/await_task.h"
#include "ui/form/entity_form_screen.h"
#include "ui/form/form_menu.h"
#include "ui/kit/form_message.h"
#include "ui/form/form_tab_view.h"
#include "ui/form/line_views.h"
#include "ui/form/link_views.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/zan_dialog.h"

#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Takes the group as an argument and leaves the input kind as MenuFormField sets it, where the
// fixture's mainGroupField fixes the group to "Main".
std::shared_ptr<MenuFormField> screenWidgetField(const QString &name, const QString &group)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->fieldGroup = group;
    field->label = name;
    return field;
}

// A purchase order of Oracle Cloud with a header, a lines child and fields in two groups.
std::shared_ptr<FormHeader> purchaseOrder()
{
    // Six fields are defined, while the data below has seven keys. "Description" is left out on
    // purpose: the first test expects a card for a key that has no metadata.
    auto definition = purchaseOrderDefinition({
        screenWidgetField(QStringLiteral("OrderNumber"), QStringLiteral("Main")),
        screenWidgetField(QStringLiteral("Supplier"), QStringLiteral("Main")),
        screenWidgetField(QStringLiteral("Buyer"), QStringLiteral("Main")),
        screenWidgetField(QStringLiteral("OrderDate"), QStringLiteral("Main")),
        screenWidgetField(QStringLiteral("Currency"), QStringLiteral("Amounts")),
        screenWidgetField(QStringLiteral("Total"), QStringLiteral("Amounts"))});
    auto document = FormHeader::withData(
        std::make_shared<Value>(Value{{"OrderNumber", "PO-1001"},
                                      {"Supplier", "Acme Supplies"},
                                      {"Buyer", "Kim Lee"},
                                      {"OrderDate", "2024-03-07"},
                                      {"Currency", "EUR"},
                                      {"Total", 1250.5},
                                      {"Description", "Office chairs"}}),
        definition);
    document->entityPath = QStringLiteral("purchaseOrders");
    // The child's rows sit in an "items" array and come without a definition. Its two entries are
    // the two cards the lines test counts.
    auto lines = FormHeader::withData(std::make_shared<Value>(
        Value{{"items", Value::array({Value{{"LineNumber", 1}, {"Item", "Chair"}, {"Quantity", 10}, {"Price", 95}},
                                      Value{{"LineNumber", 2}, {"Item", "Desk"}, {"Quantity", 2}, {"Price", 150.25}}})}}));
    // The key is the document's entityPath followed by "_lines".
    document->childForms->insert(QStringLiteral("purchaseOrders_lines"), lines);
    return document;
}

// Gives each test a fresh purchase order and adds lookups by object name. The lookups go through
// `screen`, so they need an opened screen.
class EntityFormScreenTest : public EntityFormScreenFixture {
protected:
    void SetUp() override
    {
        // The base step resets the global state and installs the recording dialogs and notices.
        // The document is set before any open(), because open() builds the bloc from
        // `service->newDocument()`.
        EntityFormScreenFixture::SetUp();
        service->document = purchaseOrder();
    }

    // Hides the base method to add defaults, so that most tests can write a plain open() and get
    // the wide layout.
    void open(QSize size = QSize(1280, 800), FormScreenSetup setup = {})
    {
        // The qualified name is needed: an unqualified open(size, ...) would resolve to this same
        // method and recurse without end.
        EntityFormScreenFixture::open(size, std::move(setup));
    }
    // Searches all descendants of the screen and gives null when no child has both that name and
    // that type. With T left at QWidget it serves for checks of mere presence.
    template <class T = QWidget>
    T *find(const QString &key) const
    {
        return screen->findChild<T *>(key);
    }
    // The loaded, error and access-denied views are told apart by the object name of the stack's
    // current page. An empty string means there is no body or no page in it.
    QString shownBody() const
    {
        auto *body = find<QStackedWidget>(QStringLiteral("formBody"));
        return body && body->currentWidget() ? body->currentWidget()->objectName() : QString();
    }
    // Gives an empty list when the screen has no tab bar, so a comparison of labels fails cleanly
    // instead of dereferencing null.
    QStringList tabLabels() const
    {
        QStringList labels;
        if (auto *bar = find<QTabBar>(QStringLiteral("formTabBar")))
            for (int i = 0; i < bar->count(); ++i)
                labels << bar->tabText(i);
        return labels;
    }
    // Goes by position, which for the purchase order is 0 Basics, 1 Lines, 2 Actions. The settling
    // afterwards lets queued work of the newly shown tab run before a test searches it. The tab
    // bar must exist.
    void selectTab(int index)
    {
        find<QTabBar>(QStringLiteral("formTabBar"))->setCurrentIndex(index);
        settle();
    }
};

TEST_F(EntityFormScreenTest, ALoadedDocumentShowsItsTabsFieldsAndActionRow)
{
    open();
    EXPECT_EQ(shownBody(), QStringLiteral("loadedForm"));
    EXPECT_EQ(tabLabels(), (QStringList{"Basics", "Lines", "Actions"}));
    EXPECT_GT(find(QStringLiteral("formTabBand"))->height(), 0) << "the tab band is drawn, not squeezed to nothing";
    ASSERT_TRUE(find(QStringLiteral("saveButton")));
    EXPECT_TRUE(find(QStringLiteral("expandButton")));
    auto *order = find(QStringLiteral("field_OrderNumber"));
    ASSERT_TRUE(order);
    // The field's control shows the stored value.
    auto *input = order->findChild<QLineEdit *>();
    // An ASSERT rather than an EXPECT, because the next line dereferences the pointer.
    ASSERT_TRUE(input);
    EXPECT_EQ(input->text(), QStringLiteral("PO-1001"));
    EXPECT_TRUE(find(QStringLiteral("field_Description"))) << "a key without metadata still gets a card";
    EXPECT_TRUE(find(QStringLiteral("windowListBarDown")));
}

TEST_F(EntityFormScreenTest, TheLinesTabLoadsItsChildAndTheActionsTabItsLinks)
{
    open();
    selectTab(1);
    auto *lines = find<FormLineRowList>(QStringLiteral("formLineRowList"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->cardCount(), 2);
    selectTab(2);
    EXPECT_TRUE(find(QStringLiteral("formTabView_Actions")));
}

// The Actions tab shows the record's actions as buttons; a press runs the action against its
// address and reports what the server answered.
TEST_F(EntityFormScreenTest, TheActionsTabRunsTheRecordsActions)
{
    // Comes before open(), since its constructor points the connectors' environment at the fake
    // server and clears the RestService cache.
    FakeBackEnd backEnd;
    // An action link is the record's address, "/action/" and the name: the request goes to the record.
    backEnd.server.route("POST", "/orders/1", FakeResponse::json(R"({"message": "Order approved"})"));
    // The link carries the name in lower case while the button keeps it as given: "Approve" gets
    // /orders/1/action/approve. The actions are added before open() so that the load finds them on
    // the document.
    for (const char *name : {"Approve", "Close"}) {
        auto action = std::make_shared<FormEntityAction>();
        action->name = QString::fromLatin1(name);
        action->link = backEnd.server.url(QStringLiteral("/orders/1/action/") + QString::fromLatin1(name).toLower()).toString();
        action->actionType = QStringLiteral("POST");
        service->document->formEntityActions->push_back(action);
    }
    FormScreenSetup setup;
    // The instance supplies the fake server as host, so the action's request has somewhere to go.
    setup.appInstance = backEnd.cloudInstance();
    open(QSize(1280, 800), std::move(setup));
    selectTab(2);
    QStringList labels;
    QPushButton *approve = nullptr;
    // Collects every button's label to check the full set and its order, and keeps the one button
    // that will be pressed.
    for (auto *element : find(QStringLiteral("formTabView_Actions"))->findChildren<FormButtonElement *>()) {
        labels << element->button()->text();
        if (element->button()->text() == QStringLiteral("Approve"))
            approve = element->button();
    }
    EXPECT_EQ(labels, (QStringList{"Approve", "Close"}));
    ASSERT_TRUE(approve);
    shoot(QStringLiteral("form_actions_links"));
    approve->click();
    // Used in failure messages only: joins the texts of all recorded sheets, so that a failed wait
    // tells what the screen reported instead.
    const auto sheets = [&] {
        std::string texts;
        for (const SheetRequest &sheet : notices.sheets)
            texts += sheet.text.toStdString() + "|";
        return texts;
    };
    // The click returns before the request has to be out, so the event loop is run for up to 3000
    // ms. Waiting for the request and for the answer separately shows which half failed.
    ASSERT_TRUE(runEventsUntil([&] { return !backEnd.server.requestsTo("/orders/1").empty(); }, 3000))
        << "the action sent nothing: " << sheets();
    // The action's name travels in the body, in the lower-case form taken from the link, not in
    // the path.
    EXPECT_EQ(backEnd.sentTo("POST", "/orders/1")["name"], Value("approve"));
    // Looks through all sheets instead of the last one, so another notice recorded around the same
    // time does not matter.
    const auto told = [&] {
        for (const SheetRequest &sheet : notices.sheets)
            if (sheet.text == QStringLiteral("Order approved"))
                return true;
        return false;
    };
    EXPECT_TRUE(runEventsUntil(told, 3000)) << "the server's answer was not shown: " << sheets();
}

TEST_F(EntityFormScreenTest, ANarrowScreenHasNoExpandButtonAndAReadOnlyDocumentNoSave)
{
    // Has to be set before open(), as the action row is checked right after the load.
    service->document->formViewMode = FormViewMode::readOnly;
    open(QSize(390, 844));
    EXPECT_FALSE(find(QStringLiteral("expandButton")));
    EXPECT_FALSE(find(QStringLiteral("saveButton")));
    // The test owns the menu that buildMenu() hands out, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(find<FormMenu>(QStringLiteral("formMenuButton"))->buildMenu());
    QStringList labels;
    for (QAction *action : menu->actions())
        labels << action->text();
    // The comparison covers the whole list in order, so adding, removing or moving an entry for a
    // read-only document means changing this line.
    EXPECT_EQ(labels, (QStringList{"Pin To Dock", "Export", "Print", "Share"}));
}

TEST_F(EntityFormScreenTest, SavingFromTheButtonReportsInTheMessageBox)
{
    open();
    QTest::mouseClick(find<QToolButton>(QStringLiteral("saveButton")), Qt::LeftButton);
    // The save runs through the bloc, so the test waits for it first and then lets the message box
    // redraw. Checking straight after the click would race with both.
    awaitTask(bloc->settled());
    settle();
    EXPECT_EQ(service->saves, 1);
    auto *message = find<FormMessage>(QStringLiteral("formMessage"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isShowingMessage());
    EXPECT_EQ(message->shownText(), QStringLiteral("Action is successfully completed"));
    QTest::mouseClick(message->findChild<QToolButton *>(QStringLiteral("hideMessages")), Qt::LeftButton);
    EXPECT_FALSE(message->isShowingMessage());
    EXPECT_EQ(ScreenState::instance().sessionLog.size(), 1u) << "hiding keeps the log";
}

TEST_F(EntityFormScreenTest, PinningTwiceGivesTwoDockEntries)
{
    // Both pins come from the same named document, so the name alone could not keep their entries
    // apart.
    service->document->name = QStringLiteral("PO-1001");
    open();
    auto *menu = find<FormMenu>(QStringLiteral("formMenuButton"));
    menu->choose(FormAction::pinToDock);
    menu->choose(FormAction::pinToDock);
    settle();
    const QList<QString> keys = ScreenState::instance().openEntityForms.keys();
    // Stops the test on a wrong count, since the next line indexes both keys.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    // The open forms, the pinned windows and the notifier's count are separate records of the same
    // pins and have to agree.
    EXPECT_EQ(PinnedWindows::count(), 2) << "the dock shows both";
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 2);
}

TEST_F(EntityFormScreenTest, FailuresShowTheErrorAndAccessDeniedViews)
{
    // Makes the first load fail. The second half then reloads on the same screen, which also shows
    // that the error view gives way to another one.
    service->failLoad = true;
    open();
    EXPECT_EQ(shownBody(), QStringLiteral("formError"));
    // The two trailing spaces are part of the text looked for.
    EXPECT_TRUE(notices.texts().contains(QStringLiteral("Failed to complete the action. Check the log for details  ")));
    service->failLoad = false;
    service->document->status = FormHeaderStatus::accessDenied;
    // Loads again through the existing bloc; calling open() would build a new screen and not test
    // the change of view.
    bloc->add(GetFormHeaderEvent{});
    awaitTask(bloc->settled());
    settle();
    EXPECT_EQ(shownBody(), QStringLiteral("formAccessDenied"));
}

// What a tab shows for the requests made from inside it (line actions, links): the progress
// pop-up while one runs, closed by its handle on every outcome, then a green or deep-orange sheet,
// and the body stays in place throughout.
TEST_F(EntityFormScreenTest, ATabShowsProgressAndOutcomeOfItsOwnRequests)
{
    open();
    auto *tab = find<FormTabView>(QStringLiteral("formTabView_Basics"));
    ASSERT_TRUE(tab && tab->cubit());
    // The same body is handed back to the cubit with each outcome below, as the view to go on
    // showing.
    auto *body = qobject_cast<QWidget *>(tab->cubit()->formView());
    ASSERT_TRUE(body) << "the loaded tab has its body";
    // Asks whether the body is hidden within its tab, regardless of whether the tab's own
    // ancestors are visible.
    const auto bodyShown = [&] { return body->isVisibleTo(tab); };
    ASSERT_TRUE(bodyShown());

    // The cubit's states are emitted directly, so no request or server is involved.
    tab->cubit()->emitShowFormFetchingNewData();
    settle();
    EXPECT_EQ(dialogs.openProgress(), 1);
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("This message will be removed after the process is completed"));
    tab->cubit()->emitShowFormUpdated(body, QStringLiteral("Line 2 deleted"));
    settle();
    EXPECT_EQ(dialogs.openProgress(), 0);
    ASSERT_EQ(notices.sheets.size(), 1u);
    EXPECT_EQ(notices.sheets[0].text, QStringLiteral("Line 2 deleted"));
    EXPECT_EQ(notices.sheets[0].color, KitStyle::green);
    EXPECT_TRUE(bodyShown());

    // Start and failure follow each other without a turn of the event loop between them, and the
    // pop-up must still end up closed.
    tab->cubit()->emitShowFormFetchingNewData();
    tab->cubit()->emitShowFormFetchingNewDataError(body, QStringLiteral("Delete failed: 404"));
    settle();
    EXPECT_EQ(dialogs.openProgress(), 0) << "an error closes the pop-up too";
    ASSERT_EQ(notices.sheets.size(), 2u);
    EXPECT_EQ(notices.sheets[1].text, QStringLiteral("Delete failed: 404"));
    EXPECT_EQ(notices.sheets[1].color, KitStyle::deepOrange);
    EXPECT_TRUE(bodyShown());

    tab->cubit()->emitShowFormFetchingNewData();
    tab->cubit()->emitShowFormFetchingNewDataCompleted(body);
    settle();
    EXPECT_EQ(dialogs.openProgress(), 0);
    // Still the two sheets from the steps above.
    EXPECT_EQ(notices.sheets.size(), 2u) << "a quiet completion tells nothing";
}

// A menu of path type "DATA" (and every link opened in a pop-up) shows its record in the form
// dialog: the real form, embedded, over the controller the opener made.
TEST_F(EntityFormScreenTest, TheFormDialogShowsTheRealFormEmbedded)
{
    // Done before the first dialog opens, because the dialog is expected to hold the real form.
    EntityFormScreen::install();
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        // The fixture's open() is not used here, so the device size has to be set by hand to match
        // the host.
        DeviceDetails::setAll(QSizeF(size));
        QWidget host;
        host.resize(size);
        host.show();
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        // The load is requested before the dialog exists and awaited after it is shown, so the
        // form is put over a controller its opener has already started.
        bloc->add(GetFormHeaderEvent{});
        FormDialogRequest request;
        request.bloc = bloc;
        request.name = QStringLiteral("Purchase Order");
        // Detached so that the test can go on and inspect the dialog while it is open.
        task::detach(ZanDialog::showForm(&host, std::move(request)));
        awaitTask(bloc->settled());
        settle();
        auto *dialog = host.findChild<FormDialog *>();
        ASSERT_TRUE(dialog);
        auto *form = dialog->findChild<EntityFormScreen *>(QStringLiteral("entityFormScreen"));
        ASSERT_TRUE(form) << "the dialog shows a placeholder instead of the form";
        EXPECT_FALSE(form->findChild<QWidget *>(QStringLiteral("formAppBar"))) << "embedded: no title bar of its own";
        EXPECT_FALSE(form->findChild<QWidget *>(QStringLiteral("windowListBarDown"))) << "embedded: no dock";
        auto *order = form->findChild<QWidget *>(QStringLiteral("field_OrderNumber"));
        ASSERT_TRUE(order);
        ASSERT_TRUE(order->findChild<QLineEdit *>());
        EXPECT_EQ(order->findChild<QLineEdit *>()->text(), QStringLiteral("PO-1001"));
        EXPECT_TRUE(dialog->findChild<QWidget *>(QStringLiteral("saveButton"))) << "the action row sits in the tab band";
        QDir().mkpath(QStringLiteral("screenshots"));
        // Grabs the host directly, because shoot() works on the fixture's `screen`, which this
        // test never creates.
        host.grab().save(QStringLiteral("screenshots/form_dialog_%1.png").arg(size.width()));
        // Ends the dialogs while the host still exists; the host is a local and goes away at the
        // end of each round.
        for (auto *overlay : host.findChildren<DialogOverlay *>())
            overlay->finish();
        settle();
    }
}

TEST_F(EntityFormScreenTest, Screenshots)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        // A new document per size, since the round before left its document marked as access
        // denied.
        service->document = purchaseOrder();
        // open() keeps a bloc that already exists, so each state gets a new one here; otherwise
        // the old controller would be reused.
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        open(size);
        shoot(QStringLiteral("form_basics"));
        selectTab(1);
        shoot(QStringLiteral("form_lines"));
        selectTab(2);
        shoot(QStringLiteral("form_actions"));
        screen.reset();

        service->failLoad = true;
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        open(size);
        shoot(QStringLiteral("form_error"));
        screen.reset();
        // Cleared before the next load, which has to succeed in order to reach the access-denied
        // status.
        service->failLoad = false;

        service->document->status = FormHeaderStatus::accessDenied;
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        open(size);
        shoot(QStringLiteral("form_access_denied"));
        screen.reset();
    }
}

} // namespace
