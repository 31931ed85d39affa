/*
 * Loads a report's sections asynchronously and swaps one stacked page for another as the outcome
 * arrives. The constructor puts up a progress ring and schedules firstRun, which awaits run() and
 * then goes to showResults or showFailure. The refresh buttons inside the tabs lead to
 * refreshSearchResult, which shares run() and showResults but leaves the old tabs alone when it
 * gets nothing. Both coroutines can outlast the widget, so they hold a QPointer and test it after
 * the await before touching members. Both also turn away an empty result first, because
 * showResults reads the first section unconditionally.
 */
#include "ui/lists/report_screen.h"

#include "core/document/form_header.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/task.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/saved_search_result.h"
#include "core/reports/chart_pages.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"
#include "ui/dashboard/saved_query_screen.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/search/search_result_screen.h"
#include "ui/shell/navigator.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The screen shows only fixed texts when a run throws, so this category is where the exception's
// own message can be read.
Q_LOGGING_CATEGORY(lcReportScreen, "pontum.lists.report")

ReportScreen::Setup ReportScreen::Setup::of(const PageRequest &request)
{
    // A key that is absent or holds another type leaves the field's default standing, so a partly
    // filled request still gives a usable setup.
    Setup setup;
    const Value &data = request.data;
    // The id may come as a number or as text: 42 and "42" both give 42. Text that is not a whole
    // number gives 0, as toLongLong does on failure.
    if (const Value *id = value::find(data, "reportHeaderId"); id && id->is_number_integer())
        setup.reportHeaderId = id->get<qint64>();
    else if (id && id->is_string())
        setup.reportHeaderId = fromStd(id->get<std::string>()).toLongLong();
    // An empty string in the data still counts as a name; the request's title is used only when
    // the key is missing or not a string.
    if (const Value *name = value::find(data, "reportName"); name && name->is_string())
        setup.reportName = fromStd(name->get<std::string>());
    else if (request.title)
        setup.reportName = request.title;
    if (const Value *show = value::find(data, "showAppBar"); show && show->is_boolean())
        setup.showAppBar = show->get<bool>();
    if (const Value *bar = value::find(data, "showWindowListBarDown"); bar && bar->is_boolean())
        setup.showWindowListBarDown = bar->get<bool>();
    if (const Value *type = value::find(data, "searchResultDisplayType"); type && type->is_string())
        setup.searchResultDisplayType = parseEnum<SearchResultDisplayType>(fromStd(type->get<std::string>()));
    if (const Value *row = value::find(data, "reportHeader"); row && row->is_object())
        setup.reportHeader = ReportHeader::fromMap(*row);
    return setup;
}

ReportScreen::ReportScreen(Setup setup, Runner runner, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_runner(std::move(runner))
{
    setObjectName(ChartPages::reportScreen);
    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_waiting = new QWidget;
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->addStretch(1);
    waiting->addWidget(new CircularProgress(KitStyle::headerBg(), 20), 0, Qt::AlignHCenter);
    waiting->addStretch(1);
    m_waiting->setObjectName(QStringLiteral("reportWaiting"));
    // The first widget put into an empty QStackedLayout becomes its current one, so the ring shows
    // without a setCurrentWidget call.
    m_stack->addWidget(m_waiting);

    AppBar *bar = nullptr;
    if (m_setup.showAppBar)
        bar = new AppBar(QStringLiteral("Report : ") + m_setup.reportName.value_or(QString()) + QLatin1Char(' '),
                         KitStyle::headerBg(), KitStyle::headerText());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, body), 1);
    // The page shows its progress ring before the first section is read.
    QPointer<ReportScreen> self(this);
    // The zero timer lets the constructor return before any work starts. With this as its context,
    // the call is dropped if the screen is deleted first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            task::detach(firstRun(self));
    });
}

// Both the first run and every refresh get their sections here, from the injected runner if there
// is one, otherwise from a ReportService. Exceptions pass through to the caller, which decides
// what the user sees.
QCoro::Task<std::vector<MenuAndSearchResult>> ReportScreen::run()
{
    // Counts runs started, so one that later throws is included.
    ++m_runs;
    // Copied into the coroutine frame, so what is passed on does not depend on the widget still
    // existing after a suspension.
    const std::optional<ReportHeader> header = m_setup.reportHeader;
    const std::optional<qint64> id = m_setup.reportHeaderId;
    if (m_runner) {
        auto running = m_runner(header, id);
        co_return co_await std::move(running);
    }
    // The service is made per run: a refresh reads every section again.
    std::shared_ptr<ReportService> service = ReportService::create(header, id);
    auto running = service->getAllSearchResults();
    co_return co_await std::move(running);
}

// Static, with the screen passed as a QPointer, so that after the await it can tell whether the
// screen still exists.
QCoro::Task<> ReportScreen::firstRun(QPointer<ReportScreen> self)
{
    std::vector<MenuAndSearchResult> results;
    bool failed = false;
    try {
        // No check is needed yet: the caller has just tested self and nothing suspends in between.
        auto running = self->run();
        results = co_await std::move(running);
    } catch (const std::exception &error) {
        qCWarning(lcReportScreen) << "the report did not run:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    // A run that succeeds with no sections is shown the same way as one that threw.
    if (failed || results.empty())
        self->showFailure();
    else
        self->showResults(std::move(results));
}

QCoro::Task<> ReportScreen::refreshSearchResult()
{
    // Every tab has its own refresh button and all share this flag, so a second click during a run
    // does nothing.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    QPointer<ReportScreen> self(this);
    std::unique_ptr<ProgressHandle> popup = DialogServices::dialogs().showProgressPopUp(this, kRefreshing);
    std::vector<MenuAndSearchResult> results;
    bool failed = false;
    try {
        auto running = run();
        results = co_await std::move(running);
    } catch (const std::exception &error) {
        qCWarning(lcReportScreen) << "the report did not refresh:" << error.what();
        failed = true;
    }
    // The pop-up is a local of the coroutine, so it can be closed before self is tested; it then
    // goes away even if the screen was deleted during the run.
    if (popup && popup->isOpen())
        popup->close();
    if (!self)
        co_return;
    // Writes a member, so it must stay below the test of self. It comes before the failure branch
    // so that the user can try again after a failed refresh.
    m_refreshing = false;
    if (failed || results.empty()) {
        // The tabs shown stay; the user is told rather than left with a pop-up that never ends.
        GlobalStates::customSnackBar(this, QStringLiteral("The report could not be refreshed."), KitStyle::blueGrey);
        co_return;
    }
    showResults(std::move(results));
}

QString ReportScreen::tabTitle(const std::optional<QString> &title, int index)
{
    // A blank or missing title falls back to the position counted from one: index 2 gives "Result
    // 3".
    QString text = title.value_or(QString()).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Result %1").arg(index + 1);
    return text.left(kTitleLength);
}

int ReportScreen::countOf(const MenuAndSearchResult &result)
{
    // A fetched result wins over stored rows whatever the section's type, and one without an item
    // list counts as 0 rather than falling through to them.
    if (result.searchResultService && result.searchResultService->searchResult) {
        const auto &items = result.searchResultService->searchResult->items;
        return items ? static_cast<int>(items->size()) : 0;
    }
    if (result.savedSearchResult && result.savedSearchResult->resultItems) {
        const std::string text = toStd(*result.savedSearchResult->resultItems);
        // Parsing with exceptions turned off yields a discarded value for malformed text; that is
        // not an array, so the count becomes 0 instead of an exception.
        const Value rows = Value::parse(text, nullptr, false);
        return rows.is_array() ? static_cast<int>(rows.size()) : 0;
    }
    return 0;
}

QWidget *ReportScreen::tabHead(const QString &title, int count)
{
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("reportTabHead"));
    head->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(6, 4, 2, 2);
    column->setSpacing(0);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("reportTabTitle"));
    titleLabel->setStyleSheet(DeviceDetails::smallText().styleSheet() + QStringLiteral(" color: #37474F;"));
    // Mouse events pass through both labels, so a click on the title or count still selects the
    // tab beneath.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(titleLabel);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *countLabel = new QLabel(QString::number(count));
    countLabel->setObjectName(QStringLiteral("reportTabCount"));
    TextStyle countStyle = DeviceDetails::headerText();
    countStyle.color = KitStyle::headerBg();
    countLabel->setStyleSheet(countStyle.styleSheet());
    countLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(countLabel);
    row->addStretch(1);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("reportRefresh"));
    refresh->setToolTip(QStringLiteral("Refresh the report"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 16, QColor(0x60, 0x7D, 0x8B)));
    refresh->setIconSize(QSize(16, 16));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    // The button reruns the whole report, not just the section of its own tab.
    connect(refresh, &QToolButton::clicked, this, [this] { task::detach(refreshSearchResult()); });
    row->addWidget(refresh, 0, Qt::AlignBottom | Qt::AlignRight);
    column->addLayout(row);
    return head;
}

QWidget *ReportScreen::searchResultBody(const MenuAndSearchResult &result)
{
    // The type and its matching payload must both be present; a section with one but not the other
    // ends at the note below.
    if (result.type == MenuAndSearchResultType::MENU && result.searchResultService &&
        result.searchResultService->searchResult) {
        return new SearchResultScreen({.service = result.searchResultService,
                                       .isCloud = true,
                                       .hideAppBar = true,
                                       .appInstance = result.searchResultService->appInstance,
                                       .menuPath = result.menuPath,
                                       .displayType = m_setup.searchResultDisplayType,
                                       .showWindowListBarDown = m_setup.showWindowListBarDown,
                                       .formHeader = std::make_shared<FormHeader>()});
    }
    if (result.type == MenuAndSearchResultType::SAVED_QUERY && result.savedSearchResult) {
        return new SavedSearchResultScreen(*result.savedSearchResult,
                                           {.isFullPage = false,
                                            .searchResultDisplayType = m_setup.searchResultDisplayType,
                                            .showWindowListBarDown = m_setup.showWindowListBarDown});
    }
    auto *note = new QLabel(kNoResults);
    note->setObjectName(QStringLiteral("reportNoResults"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    TextStyle style = DeviceDetails::headerText();
    style.color = QColor(0x60, 0x7D, 0x8B);
    note->setStyleSheet(style.styleSheet());
    return note;
}

// Replaces the whole tab widget on each run instead of updating tabs in place. Needs at least one
// section.
void ReportScreen::showResults(std::vector<MenuAndSearchResult> results)
{
    m_results = std::move(results);
    // Read before the old widget is dropped, so that a refresh can return to the tab the user was
    // on.
    const int current = m_tabs ? m_tabs->currentIndex() : 0;
    if (m_tabs) {
        m_stack->removeWidget(m_tabs);
        // The refresh button that started this run sits inside the old tabs, so deletion is left
        // to the event loop.
        m_tabs->deleteLater();
    }
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: %1px; padding: 2px 6px; }"
                                         " QTabBar::tab:selected { border-bottom: 3px solid %2; }")
                              .arg(qRound(3.2 * DeviceDetails::defaultFontSize()))
                              .arg(KitStyle::rgba(KitStyle::headerBg())));
    // The titles come from the first section: every section of a run carries the same list.
    const std::shared_ptr<ReportTitles> titles = m_results.front().reportTitle;
    for (std::size_t i = 0; i < m_results.size(); ++i) {
        const int index = static_cast<int>(i);
        std::optional<QString> title;
        // The title list may be shorter than the sections; the remaining tabs get their numbered
        // fallback.
        if (titles && index < titles->size())
            title = titles->at(index);
        // The tab's own text stays empty because the head set as its left button draws the title
        // and count.
        const int at = m_tabs->addTab(searchResultBody(m_results[i]), QString());
        m_tabs->tabBar()->setTabButton(at, QTabBar::LeftSide, tabHead(tabTitle(title, index), countOf(m_results[i])));
        // The tooltip carries the uncut title, since the head may show only its beginning.
        m_tabs->tabBar()->setTabToolTip(at, title.value_or(QString()));
    }
    // A refresh can return fewer sections: with tab 4 current and three sections now, the index
    // becomes 2.
    m_tabs->setCurrentIndex(std::clamp(current, 0, m_tabs->count() - 1));
    m_stack->addWidget(m_tabs);
    m_stack->setCurrentWidget(m_tabs);
    // Set before the signal so that a listener reading state() sees the new value.
    m_state = State::shown;
    Q_EMIT shown();
}

// Reached from the first run only. It emits shown() as well, so a listener has to read state() to
// tell success from failure.
void ReportScreen::showFailure()
{
    auto *card = new FullPageCard({.message = kNoReport,
                                   .icon = QStringLiteral("error"),
                                   .color = QColor(0x60, 0x7D, 0x8B),
                                   .withoutBackground = true});
    card->setObjectName(QStringLiteral("reportFailed"));
    m_stack->addWidget(card);
    m_stack->setCurrentWidget(card);
    m_state = State::failed;
    Q_EMIT shown();
}

void ReportScreen::install()
{
    // Registered under the same name the constructor uses as object name. No runner is passed, so
    // pages opened this way run through ReportService.
    PageRegistry::add(ChartPages::reportScreen,
                      [](const PageRequest &request) -> QWidget * { return new ReportScreen(Setup::of(request)); });
}
