/*
 * Loads the records of one chart header in a coroutine and swaps the result into a one-widget
 * layout: a spinner first, then a chart or a card that explains why there is none. The constructor
 * calls reload(), which numbers the request and starts load(). When the answer arrives, load()
 * drops it if the widget is gone or a newer request exists, and otherwise hands it to
 * showLoaded(), which picks the body and emits loaded(). setBody() makes the swap in both steps.
 * IndependentChartScreen wraps the same widget in a scrolling page with an app bar.
 */
#include "ui/charts/chart_from_header.h"

#include "core/foundation/task.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/shell/device_details.h"
#include "ui/charts/generic_chart.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QWidget *chartLoadingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("chartLoading"));
    auto *column = new QVBoxLayout(view);
    const double height = DeviceDetails::metrics().deviceHeight;
    // The spinner sits 30% down the device height, at most 120 pixels: a height of 300 gives 90,
    // and 800 would give 240 but is held at 120. A height of zero or less counts as 400, which
    // also gives 120.
    column->setContentsMargins(0, int(std::min(120.0, 0.3 * (height > 0 ? height : 400))), 0, 0);
    auto *spinner = new CircularProgress(KitStyle::headerBg());
    spinner->setFixedSize(36, 36);
    column->addWidget(spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    return view;
}

QString chartFailureText(const QString &reason)
{
    return QStringLiteral("The chart could not be loaded: ") + reason;
}

QWidget *chartFailureCard(const QString &reason)
{
    auto *card = new FullPageCard({.message = chartFailureText(reason),
                                   .icon = QStringLiteral("error"),
                                   .color = QColor(0xB7, 0x1C, 0x1C),
                                   .withoutBackground = true});
    card->setObjectName(QStringLiteral("chartFailureCard"));
    card->setMinimumHeight(200);
    return card;
}

ChartFromHeader::ChartFromHeader(ChartHeader chartHeader, std::shared_ptr<AppInstance> appInstance, bool, QWidget *parent)
    : QWidget(parent), m_header(std::move(chartHeader)), m_instance(std::move(appInstance))
{
    setObjectName(QStringLiteral("chartFromHeader"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    reload();
}

// Shows a new body in place of the current one; the layout makes it a child of this widget. The
// old body is hidden at once but deleted only from the event loop, so a swap started by one of its
// own signals does not destroy the sender in mid-call.
void ChartFromHeader::setBody(QWidget *body)
{
    if (m_body) {
        m_body->hide();
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(m_body);
    m_body->show();
}

void ChartFromHeader::reload()
{
    m_loading = true;
    // The old chart is the body that setBody() is about to delete, so the pointer is cleared first
    // and chart() stays null until a load succeeds. m_failure is left alone and keeps the previous
    // reason until showLoaded() overwrites it.
    m_chart = nullptr;
    setBody(chartLoadingView());
    // Each call takes the next number. After two quick calls, requests 1 and 2 may both be
    // running, but only the answer to 2 matches m_generation.
    task::detach(load(QPointer<ChartFromHeader>(this), ++m_generation, m_header, m_instance));
}

// Static, with everything passed by value: the coroutine frame owns its header and instance, so
// the reads can go on after the widget is destroyed. The widget itself is reached only through the
// guarded pointer.
QCoro::Task<void> ChartFromHeader::load(QPointer<ChartFromHeader> self, int generation, ChartHeader header,
                                        std::shared_ptr<AppInstance> instance)
{
    std::optional<ChartHeaderWithData> loaded;
    std::shared_ptr<MenuPath> chartMenuPath;
    QString failure;
    try {
        auto lookUp = metadata::getChatMenuPath();
        chartMenuPath = co_await std::move(lookUp);
        // Lives in the coroutine frame until the awaited fetch below has finished, so the fetch
        // can use it throughout.
        const ChartHeaderIntegrator integrator(std::nullopt, std::nullopt, instance);
        auto fetch = integrator.getChartData(header);
        loaded = co_await std::move(fetch);
    } catch (const std::exception &e) {
        // A failed load says why: a refused read is not an empty chart.
        loaded.reset();
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    // Tests the widget first, since reading m_generation needs it alive. Nothing is awaited
    // between this test and showLoaded(), so the answer cannot go stale in between.
    if (!self || generation != self->m_generation)
        co_return;
    self->showLoaded(loaded, chartMenuPath, failure);
}

void ChartFromHeader::showLoaded(const std::optional<ChartHeaderWithData> &loaded, std::shared_ptr<MenuPath> chartMenuPath,
                                 const QString &failure)
{
    // State is settled before loaded() is emitted, so a slot that asks isLoading(), failure() or
    // chart() sees the outcome of this load.
    m_loading = false;
    m_failure = failure;
    if (!failure.isEmpty()) {
        setBody(chartFailureCard(failure));
        // The parameter named loaded hides the signal here, so the signal has to be reached
        // through this.
        Q_EMIT this->loaded();
        return;
    }
    if (!loaded) {
        auto *card = new FullPageCard({.message = QStringLiteral("No default chart header is defined for this module."),
                                       .icon = QStringLiteral("error"),
                                       .color = QColor(0, 0, 0, 115),
                                       .withoutBackground = true});
        card->setObjectName(QStringLiteral("noChartHeaderCard"));
        card->setMinimumHeight(200);
        setBody(card);
        Q_EMIT this->loaded();
        return;
    }
    // Without records the chart still shows, over an empty list, and View Data has nothing to open.
    m_chart = new GenericChart({.chartHeader = m_header,
                                .data = loaded->data ? loaded->data : std::make_shared<const Value>(Value::array()),
                                .insideTab = true,
                                .chartMenuPath = std::move(chartMenuPath),
                                .dataMenuPath = loaded->data ? loaded->menuPath : nullptr,
                                .notice = loaded->capped ? ChartHeaderIntegrator::cappedNotice() : QString(),
                                .wholeRowsTable = loaded->narrowedTable});
    setBody(m_chart);
    Q_EMIT this->loaded();
}

IndependentChartScreen::IndependentChartScreen(ChartHeader chartHeader, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("independentChartScreen"));
    // Read before the header is moved into the ChartFromHeader below.
    m_title = chartHeader.chartName.value_or(QStringLiteral("Chart"));
    auto *bar = new AppBar(m_title, KitStyle::headerBg(), KitStyle::headerText());
    // The null instance leaves the choice of instance to the header's application. Loading begins
    // here, before the widget is placed in the scroll area.
    m_chart = new ChartFromHeader(std::move(chartHeader), nullptr, false);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("independentChartBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 12);
    column->addWidget(m_chart, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, scroll));
}
