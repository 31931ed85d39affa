/*
 * Reads a barcode on a page pushed onto the navigator and gives the text to whoever asked.
 * DeviceScanner::scan() opens a camera feed, pushes a BarcodeScan over it and waits on a
 * ScanOutcome; without a camera or a navigator it falls back to text entry. The page shows a
 * loading view until prepareCamera() adds the scanner or a no-camera card. close() stores the
 * chosen value and signals the outcome, the destructor signals it when nothing was chosen, and
 * m_ended keeps the two from both doing so.
 */
#include "ui/shell/barcode_scan_page.h"

#include "core/dashboard/menu_tap.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/barcode_scanner_view.h"
#include "ui/kit/camera_feed.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/status_views.h"
#include "ui/kit/zan_dialog.h"
#include "ui/shell/navigator.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcBarcodeScan, "pontum.shell.scan")

namespace {

// A camera page with nothing to show: the bar (so the user can go back) over a card saying why.
QWidget *noCameraPage(AppBar *&bar)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("noCamera"));
    // Handed back through the reference, because the caller sets the back arrow and connects it.
    bar = new AppBar(QStringLiteral("Scan"), KitStyle::headerBg(), KitStyle::headerText());
    bar->setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 4));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(new FullPageCard({QStringLiteral("No camera is available on this device."),
                                        QStringLiteral("no_photography"), nullptr, std::nullopt, 0, false}),
                      1);
    return page;
}

} // namespace

// The feed may be null; prepareCamera() then opens one. The first widget of a stacked layout
// becomes the current one, so the loading view is what shows at first.
BarcodeScan::BarcodeScan(std::unique_ptr<CameraFeed> feed, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_feed(std::move(feed))
{
    setObjectName(QStringLiteral("barcodeScan"));
    m_stack->addWidget(new ShowCircularProgressIndicatorWithScaffold(QStringLiteral("Loading Camera")));
    // Listing the cameras loads the camera libraries: after the page is on screen, not before.
    QTimer::singleShot(0, this, &BarcodeScan::prepareCamera);
}

// The queued call is addressed to the outcome, not to this page, so it still arrives after the
// page is destroyed. An outcome that has already gone leaves the QPointer null and is skipped.
BarcodeScan::~BarcodeScan()
{
    // Left by the system's back: the opener learns it, after this page is gone.
    if (!m_ended && m_outcome)
        QMetaObject::invokeMethod(m_outcome.data(), &ScanOutcome::ended, Qt::QueuedConnection);
}

void BarcodeScan::prepareCamera()
{
    // A feed passed in by the caller is used up here, so no second one is opened for the same
    // scan.
    std::unique_ptr<CameraFeed> feed = m_feed ? std::move(m_feed) : CameraFeeds::make();
    const QList<CameraDescription> cameras = feed ? feed->cameras() : QList<CameraDescription>{};
    // The bars come after the navigator placed its back arrows: each shows its own.
    Navigator *navigator = Navigator::of(this);
    // At depth 1 this page is the bottom of the stack and has nothing to go back to; from depth 2
    // the arrow is shown.
    const bool canGoBack = navigator && navigator->depth() > 1;
    if (cameras.isEmpty()) {
        qCWarning(lcBarcodeScan) << "Barcode scan: no camera";
        AppBar *bar = nullptr;
        m_stack->setCurrentIndex(m_stack->addWidget(noCameraPage(bar)));
        bar->setBackVisible(canGoBack);
        // Pops only while this page is on top, so a late press cannot remove another page. No
        // value is stored on this road, and the destructor reports the end.
        connect(bar, &AppBar::backRequested, this, [this] {
            if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
                nav->pop();
        });
        return;
    }
    m_scanner = new BarcodeScannerView(std::move(feed), cameras);
    m_scanner->appBar()->setBackVisible(canGoBack);
    connect(m_scanner, &BarcodeScannerView::valueChosen, this, &BarcodeScan::close);
    m_stack->setCurrentIndex(m_stack->addWidget(m_scanner));
}

void BarcodeScan::close(const QString &value)
{
    // Only the first chosen value counts; later ones change neither the outcome nor the navigator.
    if (m_ended)
        return;
    m_ended = true;
    if (m_outcome) {
        // Stored before the signal is queued, so the value is there when the waiting scan()
        // resumes.
        m_outcome->value = value;
        QMetaObject::invokeMethod(m_outcome.data(), &ScanOutcome::ended, Qt::QueuedConnection);
    }
    // Popping waits for the next turn of the event loop, because the scanner's signal is still
    // being delivered here and the pop may destroy the scanner. If the page goes first, the
    // timer's call is dropped.
    QTimer::singleShot(0, this, [this] {
        Navigator *navigator = Navigator::of(this);
        if (navigator && navigator->top() == this)
            navigator->pop();
    });
}

void BarcodeScan::install()
{
    PageRegistry::add(DashboardPages::barcodeScan, [](const PageRequest &) -> QWidget * { return new BarcodeScan; });
    // Every scan button of the app (fields, menus, the point of sale) reads through this page.
    static DeviceScanner scanner;
    // The dialog service is given a plain pointer, so the scanner is static and stays valid after
    // install().
    DialogServices::setScanner(&scanner);
}

QCoro::Task<std::optional<QString>> DeviceScanner::scan(QObject *context)
{
    std::unique_ptr<CameraFeed> feed = CameraFeeds::make();
    const bool hasCamera = feed && !feed->cameras().isEmpty();
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        navigator = Navigator::rootOf(context);
    if (!hasCamera || !navigator) {
        // Lives in this coroutine's frame, so it is still there while the typed entry is awaited.
        TextEntryScanner typed;
        auto task = typed.scan(context);
        co_return co_await std::move(task);
    }
    // The feed is captured by reference, so push() has to run the factory before it returns; the
    // page it returns is needed at once anyway.
    auto *page = qobject_cast<BarcodeScan *>(navigator->push([&feed] { return new BarcodeScan(std::move(feed)); }));
    if (!page)
        co_return std::nullopt;
    // Owned here and not by the page, so the value can still be read after the page is gone. There
    // is no await between the push and setOutcome().
    const std::unique_ptr<ScanOutcome> outcome = std::make_unique<ScanOutcome>();
    page->setOutcome(outcome.get());
    co_await qCoro(outcome.get(), &ScanOutcome::ended);
    // An empty text counts as no scan: "" returns nullopt just like a page left by its back arrow,
    // while "12345" is returned as it is.
    if (!outcome->value || outcome->value->isEmpty())
        co_return std::nullopt;
    const QString value = *outcome->value;
    co_return value;
}
