#include "core/device/barcode_reading.h"

#include "core/device/barcode_and_svg_plugin.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcBarcodeReading, "pontum.device.barcode")

namespace BarcodeReading {
namespace {

// The recogniser lives in the barcode and drawing plugin; without it a frame holds no barcode (and says why).
QList<ScannedBarcode> readLuminance(const unsigned char *pixels, int width, int height, int stride)
{
    try {
        return BarcodeAndSvg::plugin().readLuminance(pixels, width, height, stride);
    } catch (const std::runtime_error &e) {
        qCWarning(lcBarcodeReading) << e.what();
        return {};
    }
}

} // namespace

QList<ScannedBarcode> read(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return readLuminance(gray.constBits(), gray.width(), gray.height(), static_cast<int>(gray.bytesPerLine()));
}

int rotationOf(int sensorOrientation)
{
    switch (sensorOrientation) {
    case 90:
    case 180:
    case 270:
        return sensorOrientation;
    default:
        return 0;
    }
}

} // namespace BarcodeReading

namespace BarcodeGeometry {

double translateX(double x, int rotation, QSizeF canvas, QSizeF image, bool iOS)
{
    const double turnedWidth = iOS ? image.width() : image.height();
    switch (rotation) {
    case 90:
        return turnedWidth > 0 ? x * canvas.width() / turnedWidth : 0;
    case 270:
        return turnedWidth > 0 ? canvas.width() - x * canvas.width() / turnedWidth : canvas.width();
    default:
        return image.width() > 0 ? x * canvas.width() / image.width() : 0;
    }
}

double translateY(double y, int rotation, QSizeF canvas, QSizeF image, bool iOS)
{
    switch (rotation) {
    case 90:
    case 270: {
        const double turnedHeight = iOS ? image.height() : image.width();
        return turnedHeight > 0 ? y * canvas.height() / turnedHeight : 0;
    }
    default:
        return image.height() > 0 ? y * canvas.height() / image.height() : 0;
    }
}

QRectF translateRect(const QRectF &box, int rotation, QSizeF canvas, QSizeF image, bool iOS)
{
    return QRectF(QPointF(translateX(box.left(), rotation, canvas, image, iOS),
                          translateY(box.top(), rotation, canvas, image, iOS)),
                  QPointF(translateX(box.right(), rotation, canvas, image, iOS),
                          translateY(box.bottom(), rotation, canvas, image, iOS)));
}

} // namespace BarcodeGeometry

namespace CameraChoice {

int liveCameraIndex(const QList<CameraDescription> &cameras)
{
    for (qsizetype i = cameras.size() - 1; i >= 0; --i)
        if (cameras[i].facesBack)
            return static_cast<int>(i);
    return 0;
}

} // namespace CameraChoice

bool BarcodeScanSession::begin()
{
    if (m_busy || m_scanned)
        return false;
    m_busy = true;
    return true;
}

void BarcodeScanSession::finish(const QList<ScannedBarcode> &found)
{
    for (const ScannedBarcode &barcode : found) {
        m_value = barcode.displayText;
        m_scanned = true;
    }
    m_busy = false;
}

void BarcodeScanSession::renew()
{
    m_value.clear();
    m_scanned = false;
}
