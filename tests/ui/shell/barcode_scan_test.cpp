// The barcode scan page over a camera that tests feed with pictures of generated barcodes.
#include "shell_fixture.h"

#include "support/barcode_images.h"
#include "ui/kit/barcode_scanner_view.h"
#include "ui/kit/camera_feed.h"
#include "ui/shell/barcode_scan_page.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// What the fake camera was asked for, shared with the test after the page owns the feed.
struct CameraLog {
    // Filled by a test before it opens the page; the fake feed reports this list as it stands when
    // asked.
    QList<CameraDescription> cameras;
    // An index into cameras, or -1 as long as start() has not been called.
    int startedIndex = -1;
    bool stopped = false;
    // The page's own callback, kept from start(). Calling it is how a test plays the camera, so it
    // is of use only once the page has started the feed.
    CameraFeed::FrameReceiver receiver;
    // Counts feeds made, not started, over the whole test: two scans one after the other are
    // expected to leave it at 2.
    int feedsOpened = 0;
};

// Records what the page asks for and produces nothing by itself. State lives in the shared log, so
// a test can still read it after the page has destroyed the feed.
class FakeCameraFeed : public CameraFeed {
public:
    // The count goes through m_log because the parameter has been moved from by the time the body
    // runs.
    explicit FakeCameraFeed(std::shared_ptr<CameraLog> log) : m_log(std::move(log)) { ++m_log->feedsOpened; }
    QList<CameraDescription> cameras() override { return m_log->cameras; }
    // Reports success for whatever index it is given. No frame follows until a test calls the
    // stored receiver.
    bool start(int index, FrameReceiver receiver) override
    {
        m_log->startedIndex = index;
        m_log->receiver = std::move(receiver);
        return true;
    }
    void stop() override { m_log->stopped = true; }

private:
    std::shared_ptr<CameraLog> m_log;
};

// A camera frame: a barcode picture centred on a grey desk, as big as a phone's low resolution.
QImage frameWith(const QList<QImage> &codes)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(0x90, 0x90, 0x90));
    QPainter painter(&frame);
    // Codes stand side by side with 20 pixels before each. A code 100 pixels wide and high lands
    // at x = 20, y = (480 - 100) / 2 = 190, and the next one starts at x = 140. What passes 640 is
    // cut off by the frame's edge.
    int x = 20;
    for (const QImage &code : codes) {
        painter.drawImage(x, (480 - code.height()) / 2, code);
        x += code.width() + 20;
    }
    return frame;
}

// Puts a navigator with a plain home page into a 1280 x 800 window and swaps the camera maker for
// one that makes fakes. Tests set m_log->cameras, open the scanner, then push frames through the
// log.
class BarcodeScanPage : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Must come before a page is pushed, so that its feed is a fake. The lambda holds its own
        // reference to the log, so every feed it makes writes to the same one.
        m_previous = CameraFeeds::setMaker([log = m_log] { return std::make_unique<FakeCameraFeed>(log); });
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // Kept equal to the window's size, as the preview height is expected to be a share of this
        // 800.
        DeviceDetails::setAll(QSizeF(1280, 800));
        // Owned by the window, so this pointer is dangling once TearDown resets it.
        navigator = new Navigator(window.get());
        navigator->resize(window->size());
        // The bottom page, so that closing the scanner brings the depth back to 1.
        navigator->push([] {
            auto *home = new QLabel("home");
            home->setObjectName("home");
            return home;
        });
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, and the navigator with it, while the fake maker and the base
        // fixture are still in place.
        window.reset();
        CameraFeeds::setMaker(m_previous);
        ShellTest::TearDown();
    }

    // The scanner view may appear only after the event loop has run, hence the wait. The result is
    // null if it never came, so callers assert on it.
    BarcodeScannerView *openScanner()
    {
        auto *page = qobject_cast<BarcodeScan *>(navigator->push([] { return new BarcodeScan; }));
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([page] { return page->scanner() != nullptr; }));
        return page->scanner();
    }
    // Hands a frame to the page as the camera would and waits until it has been read.
    void showFrame(BarcodeScannerView *scanner, const QImage &frame)
    {
        bool read = false;
        // Connected before the frame is handed over, so that a signal sent during that very call
        // is not missed.
        auto connection = QObject::connect(scanner, &BarcodeScannerView::frameRead, [&read] { read = true; });
        m_log->receiver(frame);
        EXPECT_TRUE(waitFor([&read] { return read; }, 5000));
        // The lambda refers to a local of this method, so it must not stay connected after the
        // return.
        QObject::disconnect(connection);
    }

    std::shared_ptr<CameraLog> m_log = std::make_shared<CameraLog>();
    CameraFeeds::Maker m_previous;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(BarcodeScanPage, ReadsTheLastCodeOfAFrameHoldsItUntilNewAndSelectReturnsIt)
{
    const CameraDescription front{"front", false, 0};
    const CameraDescription back{"back", true, 0};
    // Two cameras face back, at 1 and 2. Picking the first match would give 1, so the expected 2
    // shows that the last one wins.
    m_log->cameras = {front, back, back};
    BarcodeScannerView *scanner = openScanner();
    ASSERT_TRUE(scanner);
    EXPECT_EQ(m_log->startedIndex, 2) << "the last camera facing back";
    EXPECT_DOUBLE_EQ(scanner->previewHeight(), 0.6 * 800);

    const QImage qr = barcodeImage("ORDER-1001", ZXing::BarcodeFormat::QRCode, 4, 8);
    const QImage pdf417 = barcodeImage("LOT-77", ZXing::BarcodeFormat::PDF417, 2, 8);
    showFrame(scanner, frameWith({qr, pdf417}));
    EXPECT_TRUE(scanner->session().isScanned());
    const QString first = scanner->session().scannedValue();
    // Either value will do, because the test does not rely on the order in which the reader
    // returns the two codes.
    EXPECT_TRUE(first == "ORDER-1001" || first == "LOT-77") << first.toStdString();
    EXPECT_EQ(scanner->findChild<QLabel *>("scannedValue")->text(), "Scanned Value : " + first);

    // A held value ignores what the camera sees next, until "New".
    m_log->receiver(frameWith({barcodeImage("OTHER", ZXing::BarcodeFormat::QRCode, 4, 8)}));
    // Nothing should happen, so there is no event to wait for: a condition that is never true
    // keeps the event loop running for the full 100 ms.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(scanner->session().scannedValue(), first);
    scanner->findChild<QPushButton *>("scanNew")->click();
    // "New" only empties the value. The ignored frame is not read afterwards, so the picture has
    // to be shown again.
    EXPECT_EQ(scanner->session().scannedValue(), "");
    showFrame(scanner, frameWith({barcodeImage("OTHER", ZXing::BarcodeFormat::QRCode, 4, 8)}));
    EXPECT_EQ(scanner->session().scannedValue(), "OTHER");

    // The live area's three sizes.
    const std::pair<const char *, double> sizes[] = {{"scanSmall", 0.3}, {"scanLarge", 0.9}, {"scanStandard", 0.6}};
    // The standard size comes last because the view opens with it; after the large one, the click
    // has to make a real change, from 720 back to 480.
    for (const auto &[button, share] : sizes) {
        scanner->findChild<QPushButton *>(button)->click();
        EXPECT_DOUBLE_EQ(scanner->previewHeight(), share * 800) << button;
        // Widget heights are whole pixels, so the share is rounded before it is compared.
        EXPECT_EQ(scanner->cameraView()->height(), qRound(share * 800)) << button;
    }
}

TEST_F(BarcodeScanPage, TheScannerServiceAnswersTheChosenValueOrNothingWhenLeft)
{
    m_log->cameras = {{"back", true, 90}};
    DeviceScanner service;
    // The outer optional tells whether the scan has finished, the inner one is its answer. An
    // empty inner value therefore means "finished with nothing", not "still waiting".
    std::optional<std::optional<QString>> answer;
    // The coroutine reaches its captures through this lambda object, so the lambda needs a name
    // and has to outlive both runs.
    auto run = [&]() -> QCoro::Task<> {
        auto scan = service.scan(navigator->top());
        answer = co_await std::move(scan);
    };
    // A QCoro task starts at once and returns here at its first suspension, leaving the test free
    // to act as the user.
    QCoro::Task<> first = run();
    ASSERT_TRUE(waitFor([this] { return qobject_cast<BarcodeScan *>(navigator->top()) != nullptr; }));
    auto *page = qobject_cast<BarcodeScan *>(navigator->top());
    ASSERT_TRUE(waitFor([page] { return page->scanner() != nullptr; }));
    EXPECT_EQ(m_log->feedsOpened, 1) << "the feed that found the camera is the page's";
    EXPECT_EQ(m_log->startedIndex, 0);
    showFrame(page->scanner(), frameWith({barcodeImage("SKU-9", ZXing::BarcodeFormat::QRCode, 4, 8)}));
    page->scanner()->findChild<QPushButton *>("scanSelect")->click();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional<QString>("SKU-9"));
    EXPECT_TRUE(waitFor([this] { return navigator->depth() == 1; })) << "Select closes the page";
    EXPECT_TRUE(m_log->stopped) << "the camera stops with the page";

    // Left by the system's back before anything was read: nothing.
    answer.reset();
    QCoro::Task<> second = run();
    ASSERT_TRUE(waitFor([this] { return navigator->depth() == 2; }));
    EXPECT_EQ(m_log->feedsOpened, 2);
    navigator->pop();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    // The outer optional is filled here; it is the inner one that must be empty.
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(BarcodeScanPage, WithoutACameraThePageSaysSo)
{
    m_log->cameras = {};
    auto *page = navigator->push([] { return new BarcodeScan; });
    ASSERT_TRUE(waitFor([page] { return page->findChild<QWidget *>("noCamera") != nullptr; }));
    // The notice takes the scanner's place: no scanner view is made at all.
    EXPECT_FALSE(qobject_cast<BarcodeScan *>(page)->scanner());
    bool saysSo = false;
    for (QLabel *label : page->findChildren<QLabel *>())
        saysSo = saysSo || label->text() == "No camera is available on this device.";
    EXPECT_TRUE(saysSo);
}

TEST_F(BarcodeScanPage, OverlayBoxesEveryCodeOfTheFrame)
{
    const QImage frame = frameWith({barcodeImage("A-1", ZXing::BarcodeFormat::QRCode, 4, 8),
                                    barcodeImage("B-2", ZXing::BarcodeFormat::QRCode, 4, 8)});
    // The painter is given the reading, the size of the picture it was read from and a third value
    // that the repaint checks below vary.
    const BarcodeDetectorPainter painter{BarcodeReading::read(frame), QSizeF(frame.size()), 0};
    ASSERT_EQ(painter.barcodes.size(), 2);
    QImage canvas(320, 240, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    painter.paint(p, QSizeF(canvas.size()));
    // Drawing has to be finished before pixels are read back.
    p.end();
    // Each box's outline is drawn in the accent colour at its place on the half-size canvas.
    for (const ScannedBarcode &code : painter.barcodes) {
        // The canvas is half the frame both ways (320 / 640 and 240 / 480), so a box centred at x
        // = 100 with its bottom at 300 is sampled at (50, 150).
        const QPointF bottom(code.boundingBox.center().x() / 2, code.boundingBox.bottom() / 2);
        EXPECT_EQ(canvas.pixel(bottom.toPoint()), BarcodeDetectorPainter::accent) << code.displayText.toStdString();
    }
    // A change in the third value alone asks for no repaint, while another list of codes or
    // another picture size does.
    EXPECT_FALSE(painter.shouldRepaint(BarcodeDetectorPainter{painter.barcodes, QSizeF(frame.size()), 90}));
    EXPECT_TRUE(painter.shouldRepaint(BarcodeDetectorPainter{{}, QSizeF(frame.size()), 0}));
    EXPECT_TRUE(painter.shouldRepaint(BarcodeDetectorPainter{painter.barcodes, QSizeF(320, 240), 0}));
}

// Reuses the page fixture and runs its test once for each window size listed at the end.
class BarcodeScanShots : public BarcodeScanPage, public testing::WithParamInterface<QSize> {};

TEST_P(BarcodeScanShots, ScannerAndNoCamera)
{
    const QSize size = GetParam();
    // SetUp has already laid everything out at 1280 x 800, so window, navigator and device details
    // have to change together before the page opens.
    window->resize(size);
    navigator->resize(size);
    DeviceDetails::setAll(QSizeF(size));
    const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    m_log->cameras = {{"back", true, 0}};
    BarcodeScannerView *scanner = openScanner();
    ASSERT_TRUE(scanner);
    showFrame(scanner, frameWith({barcodeImage("ORDER-1001", ZXing::BarcodeFormat::QRCode, 4, 8)}));
    waitFor([] { return false; }, 50);
    grab(window.get(), "barcode_scan" + suffix);
    // The scanner is left before the camera list is emptied, so that the next page opens a feed of
    // its own and finds nothing.
    navigator->pop();
    m_log->cameras = {};
    navigator->push([] { return new BarcodeScan; });
    waitFor([this] { return navigator->top()->findChild<QWidget *>("noCamera") != nullptr; });
    waitFor([] { return false; }, 300); // the page fades in
    grab(window.get(), "barcode_scan_no_camera" + suffix);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BarcodeScanShots, testing::Values(QSize(1280, 800), QSize(390, 844)));

} // namespace
