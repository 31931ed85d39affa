/*
 * Shows the rows of one stored query in a table, a page at a time. The constructor builds the
 * controls and a stack that opens on a spinner, then starts run, which fetches the first page;
 * previousPage and nextPage start turn for the neighbouring offset. A fetch that returns while the
 * screen lives ends in showPage, in showFailure or in a plain reset of the controls, and each of
 * these lowers m_loading, the flag that holds back a second page turn. Navigation enters through
 * makePage, which looks the query up by its id.
 */
#include "ui/dashboard/saved_query_screen.h"

#include "core/dashboard/menu_tap.h"
#include "core/dashboard/saved_queries.h"
#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/page_size.h"
#include "core/shell/navigation_helpers.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/material_icon.h"
#include "ui/navigation/window_dock.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *savedQueryPagingButton(const QString &icon, const QString &key)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setIcon(MaterialIcon::icon(icon, 16, KitStyle::headerText()));
    return button;
}

// Strings are taken as they are because dump would put them in JSON quotes: the string abc shows
// as abc, the number 5 as 5, a nested object as its JSON text. Null gives an empty cell.
QString savedQueryCellText(const Value &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

} // namespace

SavedSearchResultScreen::SavedSearchResultScreen(SavedSearchResult savedQuery, Options options, QWidget *parent)
    : QWidget(parent), m_query(std::move(savedQuery)), m_options(options)
{
    setObjectName(QStringLiteral("savedSearchResultScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_previous = savedQueryPagingButton(QStringLiteral("arrow_back"), QStringLiteral("previousPage"));
    m_next = savedQueryPagingButton(QStringLiteral("arrow_forward"), QStringLiteral("nextPage"));
    connect(m_previous, &QToolButton::clicked, this, &SavedSearchResultScreen::previousPage);
    connect(m_next, &QToolButton::clicked, this, &SavedSearchResultScreen::nextPage);
    if (m_options.isFullPage) {
        const QString title = m_query.savedResultName.value_or(QStringLiteral("Saved Search Result"));
        auto *bar = new AppBar(title, KitStyle::headerBg(), KitStyle::headerText());
        bar->setTitleWidget(new ScreenTitle(title));
        bar->addAction(m_previous);
        bar->addAction(m_next);
        column->addWidget(bar);
    } else {
        auto *controls = new QHBoxLayout;
        controls->addStretch(1);
        controls->addWidget(m_previous);
        controls->addWidget(m_next);
        column->addLayout(controls);
    }
    // The first widget added to a stacked layout becomes its current one, so the spinner shows
    // until showPage or showFailure switches to another.
    m_stack = new QStackedLayout;
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *ring = new CircularProgress(KitStyle::headerBg());
    ring->setFixedSize(48, 48);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_table = new QTableWidget;
    m_table->setObjectName(QStringLiteral("savedQueryTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_stack->addWidget(m_table);
    column->addLayout(m_stack, 1);
    // An option left unset counts as true: the bar is left out only for an explicit false.
    // makePage leaves it unset, so the screens it makes have the bar.
    if (m_options.showWindowListBarDown.value_or(true))
        column->addWidget(new WindowListBarDown);
    updateControls();
    // The query runs once per opening: a page fetched later stays shown.
    task::detach(run(this, m_query));
}

int SavedSearchResultScreen::shownRows() const
{
    return m_table->rowCount();
}

// Static, with a guarded pointer and its own copy of the query, because the screen may be deleted
// while the fetch is awaited. After the co_await no member is touched until self has been tested.
QCoro::Task<> SavedSearchResultScreen::run(QPointer<SavedSearchResultScreen> self, SavedSearchResult query)
{
    std::shared_ptr<SearchResultService> service;
    bool failed = false;
    // A stored limit above the bound of a page is read cut to it; the user is told.
    if (self && query.queryLimit && *query.queryLimit > PageSize::kMax)
        GlobalStates::customSnackBar(self, PageSize::cutNotice(*query.queryLimit), KitStyle::blueGrey);
    try {
        auto fetch = SavedSearchResultIntegrator::getAllSearchResults(std::move(query));
        service = co_await std::move(fetch);
    } catch (const std::exception &) {
        // The exception is only noted here, so that a failed fetch and a null result are handled
        // together below, after the test that the screen still exists.
        failed = true;
    }
    if (!self)
        co_return;
    // Counts finished first fetches, failed ones too; a page turn does not add to it.
    ++self->m_runs;
    if (failed || !service)
        self->showFailure();
    else
        self->showPage(std::move(service));
}

// Fetches the page at the given offset from the service on show. It is started by previousPage and
// nextPage, which have already raised m_loading.
QCoro::Task<> SavedSearchResultScreen::turn(QPointer<SavedSearchResultScreen> self, int offset)
{
    if (!self || !self->m_service)
        co_return;
    std::shared_ptr<SearchResultService> next;
    try {
        // The stored query's own entity definition goes first; that of the loaded result stands in
        // when the query has none.
        auto fetch = SavedSearchResultIntegrator::page(self->m_service, self->m_query.entityDefinition
                                                                            ? self->m_query.entityDefinition
                                                                            : self->m_service->searchResult->definition(),
                                                       offset);
        next = co_await std::move(fetch);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (next)
        self->showPage(std::move(next));
    else {
        // No page came back, by exception or as a null result. The page on show and its offset
        // stay, and only the controls are freed so that the user can press again.
        self->m_loading = false;
        self->updateControls();
    }
}

void SavedSearchResultScreen::previousPage()
{
    // The offset moves by one for a page, not by the number of rows: from 2 this asks for 1, and
    // at 0 the call does nothing.
    if (m_loading || !m_service || m_service->searchResult->offset <= 0)
        return;
    m_loading = true;
    updateControls();
    task::detach(turn(this, m_service->searchResult->offset - 1));
}

void SavedSearchResultScreen::nextPage()
{
    if (m_loading || !m_service)
        return;
    // Raised before the task starts, so that a second press is turned away above until the answer
    // has been handled.
    m_loading = true;
    updateControls();
    task::detach(turn(this, m_service->searchResult->offset + 1));
}

void SavedSearchResultScreen::showPage(std::shared_ptr<SearchResultService> service)
{
    m_service = std::move(service);
    m_loading = false;
    const std::vector<Value> rows = m_service->searchResult->items.value_or(std::vector<Value>{});
    QStringList columns;
    for (const Value &row : rows) {
        // The columns are the union of the keys of the object rows, in the order they are first
        // met: a row with a and b followed by one with b and c gives a, b, c, and the first row's
        // cell under c stays empty.
        if (!row.is_object())
            continue;
        for (const auto &entry : row.items()) {
            const QString key = QString::fromStdString(entry.key());
            if (!columns.contains(key))
                columns << key;
        }
    }
    m_table->clear();
    // The column count has to be set before the labels, since labels are put only on columns that
    // exist; clear removed the old ones together with the cells.
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < columns.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(savedQueryCellText(rows[size_t(r)].value(columns[c].toStdString(), Value()))));
    }
    m_stack->setCurrentWidget(m_table);
    updateControls();
    Q_EMIT pageShown();
}

// Reached only from run, so the card is added at most once. No service is set at that point, which
// keeps the next button disabled and the previous one hidden.
void SavedSearchResultScreen::showFailure()
{
    m_loading = false;
    auto *card = new FullPageCardWithScaffold(QStringLiteral("Saved Search Result"),
                                              {.message = QStringLiteral("No elements found"),
                                               .icon = QStringLiteral("error_outline")});
    card->setObjectName(QStringLiteral("savedQueryFailed"));
    m_stack->addWidget(card);
    m_stack->setCurrentWidget(card);
    updateControls();
    // The signal is sent for a failure as well, after the stack and the controls have their final
    // state, so a listener can tell in both cases that loading is over.
    Q_EMIT pageShown();
}

void SavedSearchResultScreen::updateControls()
{
    // The previous button disappears on the first page, while the next button stays visible and is
    // merely disabled during a fetch or without a page.
    m_previous->setVisible(m_service && m_service->searchResult->offset > 0);
    m_previous->setEnabled(!m_loading);
    m_next->setEnabled(!m_loading && m_service);
}

QWidget *SavedSearchResultScreen::makePage(const PageRequest &request)
{
    // A request without an id looks up 0. A query that is not found and one without an id of its
    // own both end in the message card.
    const qint64 id = request.data.value("savedSearchResultId", qint64(0));
    std::optional<SavedSearchResult> query = SavedSearchResultIntegrator::find(id);
    if (!query || !query->id)
        return new FullPageCardWithScaffold(QStringLiteral("Saved Search Result"),
                                            {.message = QStringLiteral("No elements found"),
                                             .icon = QStringLiteral("error_outline")});
    return new SavedSearchResultScreen(std::move(*query), {.isFullPage = request.data.value("isFullPage", true)});
}

