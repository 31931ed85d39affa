/*
 * Loads a module's charts asynchronously and shows one body at a time: a loading view, a failure
 * card, a card for an empty result, or a scrolling area of charts. The constructor and a
 * successful hide both go through reload(), which starts load(); its answer reaches showLoaded(),
 * which picks the body, and setBody() swaps it in. A generation number ties each answer to the
 * reload that asked for it, so an answer that a newer reload has overtaken is dropped.
 */
#include "ui/charts/chart_for_module.h"

#include "core/foundation/service_slot.h"
#include "core/foundation/task.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "ui/charts/chart_from_header.h"
#include "ui/charts/generic_chart.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/wrap_layout.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

ServiceSlot<ChartForModule::FailureNotice> g_chartFailureNotice(
    "notice of a chart that could not be hidden", [](QWidget *context, const QString &message) {
        // Detached, so the code that reports the failure does not wait for the dialog to be
        // closed.
        task::detach(DialogServices::dialogs().showDialogMessage(context, message, QStringLiteral("Charts")));
    });

} // namespace

ChartForModule::FailureNotice ChartForModule::setFailureNotice(FailureNotice notice)
{
    return g_chartFailureNotice.set(std::move(notice));
}

ChartForModule::ChartForModule(ModuleChartQuery query, double width, QWidget *parent)
    : QWidget(parent), m_query(std::move(query)), m_width(width)
{
    setObjectName(QStringLiteral("chartPanel"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Needs m_layout, since reload() puts the loading view into it at once.
    reload();
}

QList<GenericChart *> ChartForModule::charts() const
{
    // m_wrap is null while loading and when a card is shown, so the list is then empty.
    return m_wrap ? m_wrap->findChildren<GenericChart *>(QString(), Qt::FindDirectChildrenOnly) : QList<GenericChart *>();
}

// Replaces the shown widget and gives the new one to the layout. The old body goes through
// deleteLater() because the call can come from a chart inside it, by way of hideChart() and
// reload(); deleting it directly would destroy that chart while its callback still runs. Hiding it
// first keeps it off the screen until then.
void ChartForModule::setBody(QWidget *body)
{
    if (m_body) {
        m_body->hide();
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(m_body, 0, Qt::AlignTop);
    m_body->show();
}

void ChartForModule::reload()
{
    m_loading = true;
    // Cleared before setBody() discards the body that holds it, so charts() cannot reach widgets
    // awaiting deletion.
    m_wrap = nullptr;
    m_loaded.clear();
    setBody(chartLoadingView());
    // With two quick reloads the loads carry 1 and 2; when the first answers, m_generation is 2
    // and its result is ignored.
    task::detach(load(QPointer<ChartForModule>(this), ++m_generation, m_query));
}

// Static, with its arguments taken by value, because the panel can be destroyed while a fetch is
// pending; `self` then turns null.
QCoro::Task<void> ChartForModule::load(QPointer<ChartForModule> self, int generation, ModuleChartQuery query)
{
    std::optional<std::vector<ChartHeaderWithData>> loaded;
    std::shared_ptr<MenuPath> chartMenuPath;
    QString failure;
    try {
        auto lookUp = metadata::getChatMenuPath();
        chartMenuPath = co_await std::move(lookUp);
        auto fetch = ModuleCharts::load(query);
        loaded = co_await std::move(fetch);
    } catch (const std::exception &e) {
        // One failed fetch ends the whole load: the card replaces the panel and says why.
        loaded.reset();
        failure = QString::fromUtf8(e.what());
        // showLoaded() takes an empty text as no failure, so an exception without a message needs
        // a text here.
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    if (!self || generation != self->m_generation)
        co_return;
    self->showLoaded(std::move(loaded), std::move(chartMenuPath), failure);
}

void ChartForModule::showLoaded(std::optional<std::vector<ChartHeaderWithData>> loaded, std::shared_ptr<MenuPath> chartMenuPath,
                                const QString &failure)
{
    m_loading = false;
    m_failure = failure;
    if (!failure.isEmpty()) {
        QWidget *card = chartFailureCard(failure);
        card->setMinimumHeight(240);
        setBody(card);
        // The parameter `loaded` hides the signal of the same name, hence this->.
        Q_EMIT this->loaded();
        return;
    }
    if (!loaded || loaded->empty()) {
        auto *card = new FullPageCard({.message = QStringLiteral("No default chart is defined for this module."),
                                       .icon = QStringLiteral("error"),
                                       .color = QColor(0, 0, 0, 66),
                                       .withoutBackground = true});
        card->setObjectName(QStringLiteral("noModuleChartCard"));
        card->setMinimumHeight(240);
        setBody(card);
        Q_EMIT this->loaded();
        return;
    }
    m_loaded = std::move(*loaded);
    const double font = DeviceDetails::defaultFontSize();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("chartPanelScroll"));
    // The content follows the viewport's width, so charts wrap into rows; only vertical scrolling
    // is left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #chartPanelWrap { background: transparent; }"));
    m_wrap = new QWidget;
    m_wrap->setObjectName(QStringLiteral("chartPanelWrap"));
    auto *wrap = new WrapLayout(m_wrap, 8, 8);
    wrap->setContentsMargins(int(font), 16, int(font), 16);
    QPointer<ChartForModule> self(this);
    for (const ChartHeaderWithData &entry : m_loaded) {
        // An entry without data gets an empty array, so the chart's data pointer is not null.
        wrap->addWidget(new GenericChart({.chartHeader = entry.chartHeader,
                                          .data = entry.data ? entry.data : std::make_shared<const Value>(Value::array()),
                                          .insideTab = true,
                                          .hideChart = [self](const ChartHeader &header) {
                                              if (self)
                                                  self->hideChart(header);
                                          },
                                          .chartMenuPath = chartMenuPath,
                                          .dataMenuPath = entry.menuPath,
                                          .notice = entry.capped ? ChartHeaderIntegrator::cappedNotice() : QString(),
                                          .wholeRowsTable = entry.narrowedTable}));
    }
    scroll->setWidget(m_wrap);
    const double height = DeviceDetails::metrics().deviceHeight;
    // Four fifths of the device height: 1000 gives 800, and an unknown height (0) counts as 800
    // and gives 640.
    scroll->setFixedHeight(int(0.8 * (height > 0 ? height : 800)));
    if (m_width > 0)
        setMaximumWidth(int(m_width));
    setBody(scroll);
    Q_EMIT this->loaded();
}

// ModuleCharts::hide() returns the reason when it fails and nothing when it succeeds. On failure
// the charts stay as they are, without a reload.
void ChartForModule::hideChart(const ChartHeader &header)
{
    // The reload waits for the save: a reload before it would still read the chart as shown.
    if (const std::optional<QString> refused = ModuleCharts::hide(header)) {
        g_chartFailureNotice.require()(this, QStringLiteral("The chart ") + header.chartName.value_or(QString())
                                                 + QStringLiteral(" could not be hidden: ") + *refused);
        return;
    }
    std::erase_if(m_loaded, [&](const ChartHeaderWithData &entry) { return entry.chartHeader.id == header.id; });
    reload();
}
