/*
 * Shows one page of search results as a table, tiles or a list, with an app bar of actions above
 * and, if asked for, a dock with a result bar below. The page lives in the service object held by
 * m_service; turning the page swaps that object. The view widget is never updated to a new state:
 * rebuildView() drops it and builds another when the page, display type or editing mode changes.
 * Selection, edit session and the row open in the list's panel are therefore kept here, outside
 * the view. Slow work runs in coroutines, which check a QPointer after a wait before they touch
 * the screen again.
 */
#include "ui/search/search_result_screen.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_screen_controller.h"
#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/net/search_paging.h"
#include "core/search/result_edit_session.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/search/search_title.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/small_widgets.h"
#include "ui/navigation/window_dock.h"
#include "ui/search/result_list_views.h"
#include "ui/search/result_nav_bar.h"
#include "ui/search/result_table_view.h"
#include "ui/shell/form_screens.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button starts without a parent; the callers add it to the action row, whose widget then owns
// it.
QToolButton *resultBarButton(const QString &name, const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setIcon(MaterialIcon::icon(icon, 28, KitStyle::headerText()));
    button->setIconSize(QSize(28, 28));
    return button;
}

// The colour under the result views.
QColor bodyColour()
{
    // One source for the body's style sheet and the backdrop the tiles paint themselves, so that
    // both show the same colour.
    return KitStyle::headerBg().lighter(125);
}

} // namespace

// The initialisers run in the order the class declares the members, so m_service must be declared
// before m_setup: the other way round it would be copied from a setup already moved from.
SearchResultScreen::SearchResultScreen(SearchResultScreenSetup setup, QWidget *parent)
    : QWidget(parent), m_service(setup.service), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("SearchResultScreen"));
    // The caller's choice wins over the user's setting. Later switches change m_displayType only.
    m_displayType = m_setup.displayType.value_or(SettingsState::instance().searchResultDisplayType);
    m_isCloud = m_setup.isCloud.value_or(true);
    if (!m_setup.formHeader)
        m_setup.formHeader = FormHeader::noParams();
    // Without a service or a page there is no definition, and the screen opens with an empty
    // title.
    const auto definition = m_service && m_service->searchResult ? m_service->searchResult->definition() : nullptr;
    const QString title = definition ? searchTitleOf(*definition) : QString();

    if (!m_setup.hideAppBar) {
        m_appBar = new AppBar(title, KitStyle::headerBg(), KitStyle::headerText());
        m_appBar->setObjectName(QStringLiteral("resultAppBar"));
        // The height follows the font: a default size of 14 gives a bar of 56 pixels.
        m_appBar->setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 4));
        m_appBar->setTitleWidget(new ScreenTitle(title, m_setup.appInstance));
        connect(m_appBar, &AppBar::backRequested, this, [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->pop();
        });
    }
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("resultBody"));
    // The #resultBody selector keeps the colour on this one widget; a bare background rule would
    // be passed on to the child widgets too.
    body->setStyleSheet(QStringLiteral("#resultBody { background: %1; }").arg(KitStyle::rgba(bodyColour())));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The view gets a host of its own, so rebuildView() can exchange it while the dock below stays
    // in place.
    m_bodyHost = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_bodyHost);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_bodyHost, 1);
    if (m_setup.showWindowListBarDown) {
        // The bar asks for the page through a callback instead of holding it, because showPage()
        // replaces m_service and a stored page would go stale.
        m_navBar = new SearchResultNavBar(
            m_displayType,
            [self = QPointer<SearchResultScreen>(this)]() -> std::shared_ptr<SearchResult> {
                return self && self->m_service ? self->m_service->searchResult : nullptr;
            },
            m_setup.menuPath, [this](SearchResultDisplayType type) { rebuildWithSearchResultDisplayType(type); });
        auto *dock = new WindowListBarDown({.resultBar = m_navBar, .dockFlag = true});
        dock->setObjectName(QStringLiteral("resultDock"));
        bodyLayout->addWidget(dock);
    }
    m_page = new Page(m_appBar, body, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    if (m_service && m_service->searchResult)
        m_selection.pageShown(m_service->searchResult.get(), m_service->searchResult->offset);
    rebuildActions();
    rebuildView();
}

SearchResultScreen::~SearchResultScreen() = default;

// Built anew at each call, so that the definition and display type are those of the moment; a copy
// kept across a page turn would describe the earlier page.
ResultRowSettings SearchResultScreen::rowSettings() const
{
    // The callback changes the screen, hence the non-const pointer. It turns null when the screen
    // is destroyed, so a delete that ends later does nothing here.
    QPointer<SearchResultScreen> self(const_cast<SearchResultScreen *>(this));
    return {.instance = m_setup.appInstance,
            .menuPath = m_setup.menuPath,
            .definition = m_service && m_service->searchResult ? m_service->searchResult->definition() : nullptr,
            .isCloud = m_isCloud,
            .displayType = m_displayType,
            // A deleted record leaves the rows shown at once.
            .rowDeleted = [self](const Value &row) {
                if (self)
                    self->dropDeletedRow(row);
            }};
}

// Takes a deleted record out without fetching the page again: first from the data, then from the
// selection, then from sight by rebuilding the view. A row that is not found leaves everything as
// it was.
void SearchResultScreen::dropDeletedRow(const Value &row)
{
    const std::shared_ptr<SearchResult> page = m_service ? m_service->searchResult : nullptr;
    if (!page)
        return;
    // While the grid edits, its rows are the edit lines' copies: the row goes with its line.
    const std::optional<size_t> dropped = m_editing && m_editSession ? m_editSession->removeRow(row) : page->removeRow(row);
    if (!dropped)
        return;
    const int gone = static_cast<int>(*dropped);
    // The rows after the removed one move up by one, so the selection has to follow before the
    // view is rebuilt from it.
    m_selection.rowRemoved(gone);
    // The record beside the list stays there unless it is the one deleted, whose panel closes.
    std::pair<QWidget *, std::shared_ptr<FormHeaderBloc>> kept{nullptr, nullptr};
    std::optional<int> keptRow;
    // The form must be taken out before rebuildView(), which deletes the old list with all it
    // still owns. With the panel on row 5, deleting row 2 makes it row 4, deleting row 7 leaves it
    // at 5, and deleting row 5 itself keeps nothing.
    if (auto *list = qobject_cast<ResultListView *>(m_view.data()); list && m_panelRow && *m_panelRow != gone) {
        kept = list->takePanelForm();
        keptRow = *m_panelRow > gone ? *m_panelRow - 1 : *m_panelRow;
    }
    rebuildView();
    if (!kept.first)
        return;
    if (auto *list = qobject_cast<ResultListView *>(m_view.data())) {
        list->showPanelForm(kept.first, std::move(kept.second));
        // Set only now, since rebuildView() has reset it.
        m_panelRow = keptRow;
    } else {
        // Once taken from the old list the form belongs to nobody, so without a new list to hold
        // it, it must be deleted here.
        delete kept.first;
    }
}

// Replaces the whole row of actions to suit the display type, editing mode, page offset and width.
// With the app bar hidden there is nowhere to put them, and the method returns at once.
void SearchResultScreen::rebuildActions()
{
    if (!m_appBar)
        return;
    // Deleted later, not now: the call may come from a click on one of these very buttons, which
    // must outlive its own signal.
    if (m_actions) {
        m_actions->hide();
        m_actions->deleteLater();
    }
    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("resultActions"));
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const bool grid = m_displayType == SearchResultDisplayType::TABLE;
    // At 601 pixels the actions are separate buttons, at 600 one menu. resizeEvent() tests the
    // same limit, and the two must change together, or the bar would keep the wrong shape or be
    // rebuilt at every resize.
    const bool wide = (width() > 0 ? width() : 1280) > 600;
    m_wideActions = wide;
    // Makes a slot out of a coroutine method: the signal's argument is dropped and the task runs
    // on with nobody awaiting it.
    const auto detach = [this](QCoro::Task<> (SearchResultScreen::*action)()) {
        return [this, action] { task::detach((this->*action)()); };
    };
    if (wide) {
        if (grid && m_editing) {
            auto *save = resultBarButton(QStringLiteral("resultSave"), QStringLiteral("save"), QStringLiteral("Save changes"));
            connect(save, &QToolButton::clicked, this, detach(&SearchResultScreen::saveEdits));
            row->addWidget(save);
        }
        if (grid) {
            auto *edit = resultBarButton(QStringLiteral("resultEditToggle"), m_editing ? QStringLiteral("edit_off") : QStringLiteral("edit"),
                                         m_editing ? QStringLiteral("Change to readOnly mode") : QStringLiteral("Enable edit button"));
            connect(edit, &QToolButton::clicked, this, [this] { setEditing(!m_editing); });
            row->addWidget(edit);
        }
        // An offset of 0 is the first page, with nothing before it.
        if (m_service && m_service->searchResult && m_service->searchResult->offset > 0) {
            auto *previous = resultBarButton(QStringLiteral("resultPrevious"), QStringLiteral("navigate_before"),
                                             QStringLiteral("View previous set of results"));
            connect(previous, &QToolButton::clicked, this, detach(&SearchResultScreen::previousPage));
            row->addWidget(previous);
        }
        // Always offered: whether more rows follow is learnt only by fetching them, and turnPage()
        // tells the user when there are none.
        auto *next = resultBarButton(QStringLiteral("resultNext"), QStringLiteral("navigate_next"), QStringLiteral("View next set of results"));
        connect(next, &QToolButton::clicked, this, detach(&SearchResultScreen::nextPage));
        row->addWidget(next);
    } else {
        auto *more = resultBarButton(QStringLiteral("resultMenu"), QStringLiteral("more_vert"), QStringLiteral("Results"));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto *menu = new QMenu(more);
        const QColor c = KitStyle::headerBg();
        if (grid)
            connect(menu->addAction(MaterialIcon::icon(QStringLiteral("edit"), 18, c),
                                    m_editing ? QStringLiteral("Change to readOnly mode") : QStringLiteral("Enable edit button")),
                    &QAction::triggered, this, [this] { setEditing(!m_editing); });
        // Offered whether or not the grid is editing; without an edit session saveEdits() only
        // shows its nothing-to-save message.
        connect(menu->addAction(MaterialIcon::icon(QStringLiteral("save"), 18, c), QStringLiteral("Save changes")),
                &QAction::triggered, this, detach(&SearchResultScreen::saveEdits));
        connect(menu->addAction(MaterialIcon::icon(QStringLiteral("navigate_next"), 18, c), QStringLiteral("Get next set of results")),
                &QAction::triggered, this, detach(&SearchResultScreen::nextPage));
        connect(menu->addAction(MaterialIcon::icon(QStringLiteral("navigate_before"), 18, c),
                                QStringLiteral("View previous set of results")),
                &QAction::triggered, this, detach(&SearchResultScreen::previousPage));
        more->setMenu(menu);
        row->addWidget(more);
    }
    m_appBar->addAction(m_actions);
}

void SearchResultScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the limit, not at each step of a resize.
    if ((width() > 600) != m_wideActions)
        rebuildActions();
}

void SearchResultScreen::rebuildView()
{
    m_panelRow.reset(); // the new view's panel shows nothing yet
    // The old view may be the one whose callback led here, as when a row is deleted, so it is
    // hidden at once and destroyed only when control is back in the event loop.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    const std::shared_ptr<SearchResult> page = m_service ? m_service->searchResult : nullptr;
    // The tile and list views are handed a pointer to m_selection, so it has to know the page
    // before they are built.
    m_selection.pageShown(page.get(), page ? page->offset : 0);
    ResultViewHooks hooks;
    QPointer<SearchResultScreen> self(this);
    // The hooks may be called after the screen is gone; the guarded pointer then makes them do
    // nothing.
    hooks.rowAction = [self](FormAction action, Value row, int index, bool navigate) {
        if (self)
            task::detach(self->rowAction(action, std::move(row), index, navigate));
    };
    hooks.post = [self](QString path, QString code) {
        if (self)
            task::detach(self->postSelected(std::move(path), std::move(code)));
    };
    QWidget *view = nullptr;
    switch (m_displayType) {
    // Only the table takes an edit session, and only while editing; otherwise it gets a null one.
    case SearchResultDisplayType::TABLE: view = new ResultTableView(page, rowSettings(), m_editing ? m_editSession : nullptr); break;
    case SearchResultDisplayType::TILE: {
        auto *tiles = new ResultTileView(page, rowSettings(), hooks, &m_selection);
        tiles->setBackdrop(bodyColour()); // painted by the tiles themselves
        view = tiles;
        break;
    }
    case SearchResultDisplayType::LIST: view = new ResultListView(page, rowSettings(), hooks, &m_selection); break;
    }
    m_view = view;
    m_bodyLayout->addWidget(view);
    view->show();
}

void SearchResultScreen::rebuildWithSearchResultDisplayType(SearchResultDisplayType type)
{
    // Set before setEditing(), which rebuilds the view itself and must already find the new type.
    m_displayType = type;
    if (type != SearchResultDisplayType::TABLE && m_editing)
        setEditing(false);
    rebuildActions();
    rebuildView();
}

// Starts or ends an edit session on the current page, then rebuilds actions and view, since the
// table receives its session only when constructed. Asking for the mode already on does nothing,
// so a running session is not replaced.
void SearchResultScreen::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (editing) {
        m_editSession = std::make_shared<ResultEditSession>(m_service ? m_service->searchResult : nullptr,
                                                            m_setup.formHeader, m_setup.menuPath);
        m_editSession->begin();
    } else if (m_editSession) {
        // A save still under way holds its own reference, so the session object outlives the reset
        // below until that save is done.
        m_editSession->end();
        m_editSession.reset();
    }
    rebuildActions();
    rebuildView();
}

// While editing, the service must not be null; turnPage() checks it and its page before calling.
void SearchResultScreen::showPage(std::shared_ptr<SearchResultService> service)
{
    m_service = std::move(service);
    // A session is made for one page, so editing goes on after a page turn with a new session for
    // the new page.
    if (m_editing) {
        m_editSession = std::make_shared<ResultEditSession>(m_service->searchResult, m_setup.formHeader, m_setup.menuPath);
        m_editSession->begin();
    }
    rebuildActions();
    rebuildView();
}

QCoro::Task<> SearchResultScreen::nextPage()
{
    return turnPage(true);
}

QCoro::Task<> SearchResultScreen::previousPage()
{
    return turnPage(false);
}

QCoro::Task<> SearchResultScreen::turnPage(bool forward)
{
    // saveEdits() shares this flag, so a page turn and a save cannot overlap, and a second click
    // during either is ignored.
    if (m_busy || !m_service || !m_service->searchResult)
        co_return;
    m_busy = true;
    QPointer<SearchResultScreen> self(this);
    // Keeps the service alive through the wait, even if the screen goes and releases m_service.
    const std::shared_ptr<SearchResultService> current = m_service;
    auto progress = DialogServices::dialogs().showProgressPopUp(
        this, forward ? QStringLiteral("Fetching next set of data...") : QStringLiteral("Fetching previous set of data..."));
    std::shared_ptr<SearchResultService> turned;
    QString failure;
    // C++ allows no co_await inside a catch block, so the error text is only noted here and shown
    // further down.
    try {
        // A page of a large table is read on the worker: closing the screen cancels that read.
        const CancelWhenGone screenGone(this);
        // The service's flag means backwards, hence the negation: nextPage() passes true here and
        // the service gets false.
        auto loading = current->turnPage(!forward, screenGone.cancel());
        turned = co_await std::move(loading);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    progress->close();
    // The screen may have been closed during the read; from here on its members are used again.
    if (!self)
        co_return;
    m_busy = false;
    if (!failure.isEmpty()) {
        auto shown = DialogServices::dialogs().showDialogMessage(this, failure, QStringLiteral("Server Message"));
        co_await std::move(shown);
        co_return;
    }
    if (!turned || !turned->searchResult)
        co_return;
    // An empty page ahead means the end, or a failed fetch with a message of its own; either way
    // the current page stays. Going back shows the page even when it is empty.
    if (forward && !turned->searchResult->hasRows()) {
        const QString text = turned->searchResult->fetchFailed && turned->searchResult->message
                                 ? *turned->searchResult->message
                                 : QStringLiteral("No new record found!");
        auto shown = DialogServices::dialogs().showDialogMessage(this, text, QStringLiteral("Server Message"));
        co_await std::move(shown);
        co_return;
    }
    showPage(turned);
}

QCoro::Task<> SearchResultScreen::saveEdits()
{
    if (m_busy)
        co_return;
    QPointer<SearchResultScreen> self(this);
    // This reference, not m_editSession, carries the save: switching editing off meanwhile resets
    // the member.
    const std::shared_ptr<ResultEditSession> session = m_editSession;
    if (!session) {
        auto shown = DialogServices::dialogs().showDialogMessage(this, ResultEditSession::kNothingToSave, QStringLiteral("Server Message"));
        co_await std::move(shown);
        co_return;
    }
    m_busy = true;
    auto progress = DialogServices::dialogs().showProgressPopUp(this, QStringLiteral("Saving data..."));
    auto saving = ResultEditSession::save(session, m_setup.appInstance);
    const ResultEditSession::Report report = co_await std::move(saving);
    progress->close();
    if (!self)
        co_return;
    m_busy = false;
    auto shown = DialogServices::dialogs().showDialogMessage(this, report.message(), QStringLiteral("Server Message"));
    co_await std::move(shown);
}

// Runs an action on a row and returns its controller, or null if there is none. Only without
// navigate, and for anything but a delete, is the form also shown in the panel beside the list.
QCoro::Task<std::shared_ptr<FormHeaderBloc>> SearchResultScreen::rowAction(FormAction action, Value row, int index, bool navigate)
{
    QPointer<SearchResultScreen> self(this);
    const ResultRowSettings settings = rowSettings();
    if (settings.definition && settings.definition->entityType == EntityType::oracleCloud)
        m_isCloud = true;
    auto choosing = ResultRowActions::choose(settings, this, action, std::move(row), index, navigate);
    std::shared_ptr<FormHeaderBloc> bloc = co_await std::move(choosing);
    // A delete's controller only carried the delete: it never loads, and shown in the panel it
    // stayed a spinner for good. The panel keeps what it showed (the list rebuilt after a delete
    // that took the row shows none).
    if (!self || !bloc || navigate || action == FormAction::delete_)
        co_return bloc;
    // The panel's form is given the controller's document once it is loaded: its tabs take it as
    // their top-level document (the hierarchy's root, the foreign keys of new lines).
    auto settling = bloc->settled();
    co_await std::move(settling);
    // Checked again because loading was a second wait in which the screen could close.
    if (!self)
        co_return bloc;
    // Looked up only now, since the view may have been rebuilt during the waits. The table and the
    // tiles have no such panel, so for them the cast gives null and nothing is shown.
    if (auto *list = qobject_cast<ResultListView *>(m_view.data())) {
        m_panelRow = index;
        list->showPanelForm(FormScreens::make(bloc, FormScreenSetup{.isCloud = settings.isCloud,
                                                                       .menuPath = settings.menuPath,
                                                                       .isEmbedded = true,
                                                                       .formHeader = FormScreenController::documentOf(bloc->state()),
                                                                       .appInstance = settings.instance}),
                            bloc);
    }
    co_return bloc;
}

// Posts the selected rows together to the target the user chose. Without a page, its items and its
// definition, or with no row selected, it does nothing.
QCoro::Task<> SearchResultScreen::postSelected(QString postPath, QString postCode)
{
    const std::shared_ptr<SearchResult> page = m_service ? m_service->searchResult : nullptr;
    if (!page || !page->items || !page->definition())
        co_return;
    Value rows = Value::array();
    for (int index : m_selection.rows()) {
        // Indexes outside the page are passed over: with 20 items, 19 is taken and 20 is not.
        if (index >= 0 && static_cast<size_t>(index) < page->items->size())
            rows.push_back((*page->items)[static_cast<size_t>(index)]);
    }
    if (rows.empty())
        co_return;
    ResultRowSettings settings = rowSettings();
    // The chosen target is this post's own: the result's definition stays as it was.
    settings.definition = std::make_shared<EntityDefinition>(*page->definition());
    settings.definition->postUrl = postPath;
    settings.definition->postPathCode = postCode;
    settings.definition->selectedAction = toStd(postCode);
    // The rows go as one array, so no single index applies and 0 is passed. Nothing of the screen
    // is used after the wait, so no guard is needed.
    auto posting = ResultRowActions::openRow(settings, this, std::nullopt, FormAction::navigateToPost, 0, rows, true);
    co_await std::move(posting);
}
