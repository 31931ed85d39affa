/*
 * Shows one business document as a stack of pages, of which the controller's state picks the
 * visible one: progress, error, access denied, unknown, or the loaded form with its tabs. A state
 * change passes through the controller first and is rendered after that, so the render reads what
 * the controller has just worked out. The tab views are kept between renders and rebuilt when the
 * tabs or the content change, while the action row is made anew at each render. An embedded form
 * has no title bar, and the null m_appBar is what later steps test to place the action row on the
 * tab band instead.
 */
#include "ui/form/entity_form_screen.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/task.h"
#include "core/shell/device_details.h"
#include "ui/form/form_menu.h"
#include "ui/form/form_tab_view.h"
#include "ui/form/lines_tab_body.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/color_opacity.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/status_views.h"
#include "ui/navigation/window_dock.h"
#include "ui/shell/form_screens.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Both colours serve the embedded look: indigo for the action row's icons, orange for the selected
// tab.
const QColor kIndigo(0x3F, 0x51, 0xB5);
const QColor kOrange(0xFF, 0x98, 0x00);

// Compares position by position, so the same tabs in another order count as different and lead to
// a rebuild.
bool sameTabs(const QList<FormTabTitle> &a, const QList<FormTabTitle> &b)
{
    // Equal sizes are what keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].title != b[i].title || a[i].key != b[i].key || a[i].formTabType != b[i].formTabType)
            return false;
    return true;
}

// The key becomes the object name, by which the button can be found. The icon is 1.6 times the
// default font size: a font of 15 gives 24 px.
QToolButton *actionButton(const QString &icon, const QString &tooltip, const QString &key, const QColor &color,
                          QWidget *parent)
{
    auto *button = new QToolButton(parent);
    const int size = qRound(DeviceDetails::defaultFontSize() * 1.6);
    button->setIcon(MaterialIcon::icon(icon, size, color));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tooltip);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Shares the free height 1 to 2 above and below the view, so it sits a little over the middle: of
// 90 spare pixels, 30 go above and 60 below. The page is made without a parent; the stack it is
// added to takes ownership.
QWidget *statusPage(QWidget *view, const QString &key)
{
    auto *page = new QWidget;
    page->setObjectName(key);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(view);
    layout->addStretch(2);
    return page;
}

} // namespace

// Registers makers rather than screens: each call builds a new screen without a parent, which the
// receiver has to place. It must run before the first form is opened through either route.
void EntityFormScreen::install()
{
    FormScreens::setMaker([](std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup) -> QWidget * {
        return new EntityFormScreen(std::move(bloc), std::move(setup));
    });
    // The form dialog (a menu of path type "DATA", a link opened in a pop-up) shows the form of
    // the controller it is given, embedded: no title bar or dock of its own.
    EmbeddedScreens::setFormScreen([](const FormDialogRequest &request) -> QWidget * {
        return new EntityFormScreen(request.bloc, FormScreenSetup{.menuPath = request.menuPath,
                                                                  .isEmbedded = true,
                                                                  .appInstance = request.instance});
    });
    installLinesDialogView();
}

EntityFormScreen::EntityFormScreen(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entityFormScreen"));
    // Read here because setup is moved into the controller further down and must not be used after
    // that.
    const bool embedded = setup.isEmbedded;
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("formBody"));
    if (!embedded) {
        m_appBar = new AppBar(QStringLiteral("Form"), KitStyle::headerBg(), KitStyle::headerText());
        m_appBar->setObjectName(QStringLiteral("formAppBar"));
        m_appBar->setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 4));
        connect(m_appBar, &AppBar::backRequested, this, [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->pop();
        });
    }
    // The page comes before the controller, which is handed it at construction. An embedded form
    // passes a null title bar.
    m_page = new Page(m_appBar, m_body, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    m_controller = new FormScreenController(std::move(bloc), std::move(setup), m_page, this);

    // The four status pages are built once and stay in the stack; render only switches between
    // them and, for an error, changes the text.
    auto *progress = new ShowCircularProgressIndicator();
    m_progress = statusPage(progress, QStringLiteral("formProgress"));
    m_errorText = new ShowErrorStatus();
    m_errorText->setObjectName(QStringLiteral("formErrorText"));
    m_error = statusPage(m_errorText, QStringLiteral("formError"));
    m_accessDenied = statusPage(new ShowAccessDeniedStatus(), QStringLiteral("formAccessDenied"));
    m_unknown = statusPage(new ShowUnKnownStatus(), QStringLiteral("formUnknown"));
    for (QWidget *status : {m_progress, m_error, m_accessDenied, m_unknown})
        m_body->addWidget(status);
    // Backgrounds through palettes: a sheet on these containers reached every field of the form,
    // which was styled again at each level its tab was handed up while the form was made.
    KitStyle::fillWith(m_body, KitStyle::headerBg());

    // The loaded form: tab band, tab bodies, dock.
    m_loadedForm = new QWidget;
    m_loadedForm->setObjectName(QStringLiteral("loadedForm"));
    KitStyle::fillWith(m_loadedForm, KitStyle::pageBg);
    auto *form = new QVBoxLayout(m_loadedForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    m_tabBand = new QWidget;
    m_tabBand->setObjectName(QStringLiteral("formTabBand"));
    // Has the style paint the band's background, which is where the colour from the sheet below
    // comes from.
    m_tabBand->setAttribute(Qt::WA_StyledBackground);
    const QColor headerText = KitStyle::headerText();
    // Embedded, the band is white at an alpha of 61 out of 255, about 24 %, so what lies behind it
    // shows through.
    const QColor bandColor = embedded ? QColor(255, 255, 255, 61) : KitStyle::headerBg();
    const QColor selected = embedded ? kOrange : headerText;
    const QColor others = embedded ? KitStyle::blueGrey : withOpacity(headerText, 0.4);
    // The three colours are filled in by one call and the font size, %4, by the second. The id
    // selector keeps the background to the band itself, while the tab rules reach the tab bar
    // inside it.
    m_tabBand->setStyleSheet(
        QStringLiteral("#formTabBand { background: %1; }"
                       " QTabBar::tab { background: transparent; color: %2; padding: 10px 16px; border: none;"
                       " border-bottom: 3px solid transparent; font-size: %4px; }"
                       " QTabBar::tab:selected { color: %3; border-bottom: 3px solid %3; }")
            .arg(KitStyle::rgba(bandColor), KitStyle::rgba(others), KitStyle::rgba(selected))
            .arg(qRound(DeviceDetails::defaultFontSize())));
    m_tabBandLayout = new QHBoxLayout(m_tabBand);
    m_tabBandLayout->setContentsMargins(8, 0, 8, 0);
    m_tabBar = new QTabBar;
    m_tabBar->setObjectName(QStringLiteral("formTabBar"));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setDrawBase(false);
    // The stretch gives the tab bar the spare width, which pushes an action row added after it to
    // the right edge.
    m_tabBandLayout->addWidget(m_tabBar, 1);
    form->addWidget(m_tabBand);
    m_tabStack = new QStackedWidget;
    m_tabStack->setObjectName(QStringLiteral("formTabStack"));
    form->addWidget(m_tabStack, 1);
    if (!embedded)
        form->addWidget(new WindowListBarDown({}, m_loadedForm));
    m_body->addWidget(m_loadedForm);
    connect(m_tabBar, &QTabBar::currentChanged, this, &EntityFormScreen::showTab);

    // The signal reports later changes only, so the state the bloc already has is rendered by hand
    // below. That first call goes straight to render and does not pass through handleState.
    connect(m_controller->bloc(), &FormHeaderBloc::stateChanged, this, &EntityFormScreen::onState);
    connect(m_controller, &FormScreenController::closeRequested, this, &EntityFormScreen::closeScreen);
    render(m_controller->bloc()->state());
}

EntityFormScreen::~EntityFormScreen() = default;

// The order matters: render asks the controller for the title, the edit right and the tabs, so the
// controller has to take in the state first.
void EntityFormScreen::onState(const FormHeaderState &state)
{
    m_controller->handleState(state);
    render(state);
}

// Safe to repeat for the same state: pages are switched by pointer, and the tabs are rebuilt only
// if buildLoadedForm finds a reason.
void EntityFormScreen::render(const FormHeaderState &state)
{
    using Body = FormScreenController::Body;
    const Body body = FormScreenController::bodyFor(state);
    switch (body) {
    case Body::progress:
        m_body->setCurrentWidget(m_progress);
        break;
    case Body::loadedForm:
        // Filled before it is brought to the front, so the stack never switches to a form without
        // its tabs.
        buildLoadedForm(state);
        m_body->setCurrentWidget(m_loadedForm);
        break;
    case Body::error: {
        // The reason, where the load gave one (a record that no longer exists says so).
        const auto *failed = std::get_if<FormHeaderError>(&state);
        // Set on each error, so the reason of an earlier failure does not linger when the next one
        // comes without a message.
        m_errorText->setText(failed && !failed->message.isEmpty() ? failed->message : ShowErrorStatus::defaultMessage());
        m_body->setCurrentWidget(m_error);
        break;
    }
    case Body::accessDenied:
        m_body->setCurrentWidget(m_accessDenied);
        break;
    case Body::unknown:
        m_body->setCurrentWidget(m_unknown);
        break;
    }
    m_controller->setFormShown(body == Body::loadedForm);
    if (m_appBar) {
        const QString title = foundation::getCapitalWords(m_controller->docTitle().isEmpty() ? QStringLiteral("Form")
                                                                                             : m_controller->docTitle())
                                  .trimmed();
        // The title bar's controls: back, the current dashboard, restart and all dashboards.
        if (!m_appBar->titleWidget() || title != m_appBar->title()) {
            m_appBar->setTitle(title);
            m_appBar->setTitleWidget(new ScreenTitle(title, m_controller->setup().appInstance));
        }
    }
    refreshActionRow();
}

// Keeps the present tab views where it can, since a rebuild throws away whatever they hold. They
// are replaced if there are none yet, if the tab titles differ, if the state is a load or a
// refresh, or if the document shown on entry is not the one they were built for.
void EntityFormScreen::buildLoadedForm(const FormHeaderState &state)
{
    const std::shared_ptr<FormHeader> before = m_controller->shownDocument();
    const QList<FormTabTitle> &tabs = m_controller->prepareLoadedForm(state);
    const bool newContent = std::holds_alternative<FormHeaderLoaded>(state)
        || std::holds_alternative<FormHeaderRefreshed>(state);
    if (m_tabViews.isEmpty() || !sameTabs(tabs, m_builtTabs) || newContent || before != m_builtFor)
        rebuildTabs(std::holds_alternative<FormHeaderRefreshed>(state));
}

// Replaces all tabs and views and stays on the same tab position where possible. isRefreshed is
// passed on to each new view.
void EntityFormScreen::rebuildTabs(bool isRefreshed)
{
    // An empty bar reports -1, which becomes 0, so the first build opens the first tab.
    const int current = std::max(0, m_tabBar->currentIndex());
    // Removing and adding tabs moves the current index, and each move would call showTab while the
    // views are half replaced. The block lasts to the end of the method, which is why showTab is
    // called by hand there.
    const QSignalBlocker blocker(m_tabBar);
    for (FormTabView *view : std::as_const(m_tabViews)) {
        // Taking a view out of the stack does not delete it. It is destroyed later, from the event
        // loop, so a rebuild started from one of the view's own handlers does not delete it under
        // that handler.
        m_tabStack->removeWidget(view);
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
    m_tabViews.clear();
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(0);
    // Remembered for the comparison in buildLoadedForm; they must describe the views made below.
    m_builtTabs = m_controller->tabTitles();
    m_builtFor = m_controller->shownDocument();
    const int iconSize = qRound(DeviceDetails::defaultFontSize() / 2) + 4;
    for (const FormTabTitle &tab : std::as_const(m_builtTabs)) {
        const int index = m_tabBar->addTab(foundation::getCapitalWords(tab.title).trimmed());
        if (tab.formTabType == FormTabType::reference)
            m_tabBar->setTabIcon(index, MaterialIcon::icon(QStringLiteral("album"), iconSize,
                                                                   KitStyle::headerText()));
        // Bar and stack are filled in the same order, so one index serves the tab, its page and
        // its entry in m_tabViews.
        auto *view = new FormTabView(*m_controller, tab, isRefreshed);
        m_tabViews.append(view);
        m_tabStack->addWidget(view);
    }
    // A hidden tab bar does not tell its layout that it grew; without this the band keeps the
    // zero height it had before the first tab.
    m_tabBar->updateGeometry();
    // With tab 4 current and three views now, min(4, 2) opens the last one. Without any tabs the
    // result is -1, which showTab ignores.
    const int shown = std::min(current, static_cast<int>(m_tabViews.size()) - 1);
    m_tabBar->setCurrentIndex(shown);
    showTab(shown);
}

// Calls ensureLoaded when a tab is shown, not when it is built, so tabs not yet visited have not
// been asked to load. It runs again on each visit.
void EntityFormScreen::showTab(int index)
{
    if (index < 0 || index >= m_tabViews.size())
        return;
    m_tabStack->setCurrentIndex(index);
    m_tabViews[index]->ensureLoaded();
}

// A snapshot of the controller's state: whether saving is offered and which fold icon shows are
// settled here, and a change appears once refreshActionRow makes a new row.
QWidget *EntityFormScreen::makeActionRow(const QColor &color)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("formActionRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_controller->allowEdit()) {
        auto *save = actionButton(QStringLiteral("save"), QStringLiteral("Save Data"), QStringLiteral("saveButton"),
                                  color, row);
        // Saving is a coroutine; it is started and left to run, so the press returns at once.
        connect(save, &QToolButton::clicked, this, [this] { task::detach(m_controller->saveForm()); });
        layout->addWidget(save);
    }
    // Narrower screens leave out the fold button.
    if (DeviceDetails::metrics().deviceWidth >= 600) {
        const bool expanded = m_controller->isExpanded();
        auto *toggle = actionButton(expanded ? QStringLiteral("unfold_less") : QStringLiteral("unfold_more"),
                                    expanded ? QStringLiteral("Fold All") : QStringLiteral("Expand All"),
                                    QStringLiteral("expandButton"), color, row);
        // Asks for the state at the press rather than using the one captured when the row was
        // made.
        connect(toggle, &QToolButton::clicked, this, [this] { m_controller->setExpanded(!m_controller->isExpanded()); });
        layout->addWidget(toggle);
    }
    layout->addWidget(new FormMenu(*m_controller, color, row));
    return row;
}

// Called at the end of each render, so the buttons match the state just shown.
void EntityFormScreen::refreshActionRow()
{
    if (m_actionRow) {
        // The row may be handling its own press right now: it goes once that is done.
        m_actionRow->hide();
        m_actionRow->setParent(nullptr);
        m_actionRow->deleteLater();
    }
    if (m_appBar) {
        m_actionRow = makeActionRow(Qt::white);
        m_appBar->addAction(m_actionRow);
    } else {
        m_actionRow = makeActionRow(kIndigo);
        m_tabBandLayout->addWidget(m_actionRow);
    }
}

void EntityFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

// Pops only if this screen is the navigator's top one, as a pop would otherwise take away another
// screen. An embedded or covered form, or one without a navigator, is hidden instead.
void EntityFormScreen::closeScreen()
{
    Navigator *navigator = Navigator::of(this);
    if (navigator && navigator->top() == this)
        navigator->pop();
    else
        hide();
}
