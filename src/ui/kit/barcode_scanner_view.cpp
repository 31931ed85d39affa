#include "ui/kit/barcode_scanner_view.h"

#include "core/foundation/off_thread.h"
#include "core/foundation/task.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

void BarcodeDetectorPainter::paint(QPainter &painter, QSizeF canvas) const
{
    QFont font = painter.font();
    font.setPixelSize(16);
    const QFontMetricsF metrics(font);
    for (const ScannedBarcode &barcode : barcodes) {
        const QRectF box = BarcodeGeometry::translateRect(barcode.boundingBox, rotation, canvas, absoluteImageSize);
        const double width = std::max(1.0, box.right() - box.left());
        const QString text = metrics.elidedText(barcode.displayText, Qt::ElideRight, width);
        const QRectF strip(box.topLeft(), QSizeF(std::min(width, metrics.horizontalAdvance(text) + 4), metrics.height()));
        painter.fillRect(strip, QColor::fromRgba(textBackground));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(accent));
        painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setPen(QPen(QColor::fromRgba(accent), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}

bool BarcodeDetectorPainter::shouldRepaint(const BarcodeDetectorPainter &previous) const
{
    return previous.absoluteImageSize != absoluteImageSize || previous.barcodes != barcodes;
}

CameraView::CameraView(std::unique_ptr<CameraFeed> feed, QList<CameraDescription> cameras, ImageReceiver onImage,
                       QWidget *parent)
    : QWidget(parent), m_feed(std::move(feed)), m_cameras(std::move(cameras)), m_onImage(std::move(onImage)),
      m_cameraIndex(CameraChoice::liveCameraIndex(m_cameras))
{
    setObjectName(QStringLiteral("cameraView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    startLiveFeed();
}

CameraView::~CameraView()
{
    stopLiveFeed();
}

void CameraView::startLiveFeed()
{
    if (!m_feed)
        return;
    QPointer<CameraView> self(this);
    m_feed->start(m_cameraIndex, [self](const QImage &frame) {
        if (self)
            self->processCameraImage(frame);
    });
}

void CameraView::stopLiveFeed()
{
    if (m_feed)
        m_feed->stop();
}

void CameraView::processCameraImage(const QImage &frame)
{
    m_frame = frame;
    update();
    const int rotation =
        m_cameraIndex < m_cameras.size() ? BarcodeReading::rotationOf(m_cameras[m_cameraIndex].sensorOrientation) : 0;
    if (m_onImage)
        m_onImage(frame, rotation);
}

void CameraView::setOverlay(std::optional<BarcodeDetectorPainter> overlay)
{
    if (overlay && m_overlay && !overlay->shouldRepaint(*m_overlay) && overlay->rotation == m_overlay->rotation)
        return;
    m_overlay = std::move(overlay);
    update();
}

void CameraView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // The frame fills the area; the overlay maps frame coordinates onto the same rectangle.
    const QSizeF shown = QSizeF(m_frame.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, m_frame);
    if (m_overlay) {
        painter.translate(target.topLeft());
        m_overlay->paint(painter, target.size());
    }
}

namespace {

QPushButton *scannerButton(const QString &text, const QString &icon, const QString &name)
{
    auto *button = KitStyle::filledButton(text, KitStyle::headerBg(), Qt::white, name);
    button->setIcon(MaterialIcon::icon(icon, 18, Qt::white));
    return button;
}

} // namespace

BarcodeScannerView::BarcodeScannerView(std::unique_ptr<CameraFeed> feed, QList<CameraDescription> cameras,
                                       QWidget *parent)
    : QWidget(parent), m_previewHeight(0.6 * DeviceDetails::metrics().deviceHeight)
{
    setObjectName(QStringLiteral("barcodeScannerView"));
    m_appBar = new AppBar(QStringLiteral("Scan"), KitStyle::headerBg(), KitStyle::headerText());
    m_appBar->setObjectName(QStringLiteral("scanAppBar"));
    m_appBar->setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 4));
    connect(m_appBar, &AppBar::backRequested, this, &BarcodeScannerView::returnValue);

    QPointer<BarcodeScannerView> self(this);
    m_camera = new CameraView(std::move(feed), std::move(cameras), [self](const QImage &frame, int rotation) {
        if (self)
            self->processImage(frame, rotation);
    });
    m_value = new QLabel(QStringLiteral("Scanned Value : "));
    m_value->setObjectName(QStringLiteral("scannedValue"));
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setStyleSheet(DeviceDetails::normalText().styleSheet());

    auto *select = scannerButton(QStringLiteral("Select"), QStringLiteral("check"), QStringLiteral("scanSelect"));
    auto *renew = scannerButton(QStringLiteral("New"), QStringLiteral("autorenew"), QStringLiteral("scanNew"));
    connect(select, &QPushButton::clicked, this, &BarcodeScannerView::returnValue);
    connect(renew, &QPushButton::clicked, this, [this] {
        m_session.renew();
        m_value->setText(QStringLiteral("Scanned Value : "));
        m_camera->setOverlay(std::nullopt);
    });
    auto *choices = new QHBoxLayout;
    choices->addWidget(select);
    choices->addWidget(renew);

    auto *sizes = new QHBoxLayout;
    const std::pair<const char *, double> shares[] = {{"Small", 0.3}, {"Standard", 0.6}, {"Large", 0.9}};
    for (const auto &[label, share] : shares) {
        auto *button = KitStyle::filledButton(QString::fromLatin1(label), KitStyle::blueGrey, Qt::white,
                                              QStringLiteral("scan") + QString::fromLatin1(label));
        connect(button, &QPushButton::clicked, this, [this, share = share] { setPreviewShare(share); });
        sizes->addWidget(button);
    }

    auto *column = new QWidget;
    auto *body = new QVBoxLayout(column);
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(m_camera);
    body->addWidget(m_value);
    body->addLayout(choices);
    body->addSpacing(qRound(DeviceDetails::defaultFontSize()));
    body->addLayout(sizes);
    body->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scanScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_appBar);
    outer->addWidget(scroll, 1);
    setPreviewShare(0.6);
}

void BarcodeScannerView::setPreviewShare(double share)
{
    m_previewHeight = share * DeviceDetails::metrics().deviceHeight;
    m_camera->setFixedHeight(std::max(1, qRound(m_previewHeight)));
}

void BarcodeScannerView::processImage(const QImage &frame, int rotation)
{
    if (!m_session.begin())
        return;
    task::detach(readFrame(frame, rotation));
}

QCoro::Task<> BarcodeScannerView::readFrame(QImage frame, int rotation)
{
    // Reading a frame takes milliseconds to tens of them: off the window's thread, so the live
    // image keeps moving; the answer is shown if the view is still there.
    QPointer<BarcodeScannerView> self(this);
    auto reading = task::offThread([frame, rotation] {
        FrameRead read{BarcodeReading::read(frame), std::nullopt};
        if (!frame.isNull())
            read.overlay = BarcodeDetectorPainter{read.found, QSizeF(frame.size()), rotation};
        return read;
    });
    const FrameRead read = co_await std::move(reading);
    if (self)
        showRead(read.found, read.overlay);
}

void BarcodeScannerView::showRead(const QList<ScannedBarcode> &found, std::optional<BarcodeDetectorPainter> overlay)
{
    m_session.finish(found);
    m_value->setText(QStringLiteral("Scanned Value : ") + m_session.scannedValue());
    m_camera->setOverlay(std::move(overlay));
    Q_EMIT frameRead();
}

void BarcodeScannerView::returnValue()
{
    Q_EMIT valueChosen(m_session.scannedValue());
}
