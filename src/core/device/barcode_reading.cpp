#include "core/device/barcode_reading.h"

// The reader's texts as UTF-8 (the library's coming default). Whether a file of the same unity
// batch included the library first decides what text() answers, so both forms are taken below.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace BarcodeReading {
namespace {

QString barcodeText(const std::string &text)
{
    return QString::fromStdString(text);
}

QString barcodeText(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

QList<ScannedBarcode> readView(const ZXing::ImageView &view)
{
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    QList<ScannedBarcode> found;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const ZXing::Position &corners = result.position();
        int left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
        for (int i = 1; i < 4; ++i) {
            left = std::min(left, corners[i].x);
            right = std::max(right, corners[i].x);
            top = std::min(top, corners[i].y);
            bottom = std::max(bottom, corners[i].y);
        }
        found.append({barcodeText(result.text()), QRectF(QPointF(left, top), QPointF(right, bottom))});
    }
    return found;
}

} // namespace

QList<ScannedBarcode> read(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return readView(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                     static_cast<int>(gray.bytesPerLine())));
}

QList<ScannedBarcode> read(const InputImage &image)
{
    if (!image.metadata)
        return {};
    const int width = qRound(image.metadata->size.width());
    const int height = qRound(image.metadata->size.height());
    const int stride = !image.metadata->planes.isEmpty() && image.metadata->planes.front().bytesPerRow > 0
                           ? image.metadata->planes.front().bytesPerRow
                           : width;
    // Every format here starts with a full-resolution luminance plane.
    if (width <= 0 || height <= 0 || stride < width || image.bytes.size() < qsizetype(stride) * (height - 1) + width)
        return {};
    return readView(ZXing::ImageView(reinterpret_cast<const uint8_t *>(image.bytes.constData()), width, height,
                                     ZXing::ImageFormat::Lum, stride));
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

InputImage inputImage(const QList<QByteArray> &planes, const QList<PlaneMetadata> &planeMetadata, QSizeF size,
                      int sensorOrientation, int rawFormat)
{
    InputImage image;
    for (const QByteArray &plane : planes)
        image.bytes += plane;
    // Android's raw codes: 17 NV21, 35 YUV_420_888; 1278226488 is the "Y800" grey code.
    FrameFormat format = FrameFormat::nv21;
    if (rawFormat == 35)
        format = FrameFormat::yuv420;
    else if (rawFormat == 1278226488)
        format = FrameFormat::gray8;
    image.metadata = InputImageMetadata{size, rotationOf(sensorOrientation), format, planeMetadata};
    return image;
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
