#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>


// Reading barcodes out of camera frames, and mapping what was found onto the live view.

// One barcode found in a frame: its text and its box in the frame's own coordinates.
struct ScannedBarcode {
    QString displayText;
    QRectF boundingBox;
    friend bool operator==(const ScannedBarcode &, const ScannedBarcode &) = default;
};

namespace BarcodeReading {

// Every barcode in the image, in the order the recogniser reports them; the recogniser's
// default formats. An image it cannot read gives none.
[[nodiscard]] QList<ScannedBarcode> read(const QImage &image);

// A camera's sensor orientation as a frame rotation: 0, 90, 180 or 270, anything else 0.
[[nodiscard]] int rotationOf(int sensorOrientation);

} // namespace BarcodeReading

// Maps a coordinate of a frame onto the canvas that shows it, turned by the frame's rotation.
// iOS reports a turned frame's size already turned, hence its own formula.
namespace BarcodeGeometry {
[[nodiscard]] double translateX(double x, int rotation, QSizeF canvas, QSizeF image, bool iOS = false);
[[nodiscard]] double translateY(double y, int rotation, QSizeF canvas, QSizeF image, bool iOS = false);
// A frame's box on the canvas.
[[nodiscard]] QRectF translateRect(const QRectF &box, int rotation, QSizeF canvas, QSizeF image, bool iOS = false);
} // namespace BarcodeGeometry

// A camera as listed by the device.
struct CameraDescription {
    QString name;
    bool facesBack = false;
    int sensorOrientation = 0;
};

namespace CameraChoice {
// The live view uses the last camera facing back; the first camera when none does.
[[nodiscard]] int liveCameraIndex(const QList<CameraDescription> &cameras);
} // namespace CameraChoice

// The scanner's rules for frames: one recognition at a time, frames dropped while one runs or
// once a value is held; the last barcode of a frame gives the value; "New" starts over.
class BarcodeScanSession {
public:
    // Whether a frame arriving now is read; when it is, the session is busy until finish().
    [[nodiscard]] bool begin();
    // Ends the recognition begun last with what it found.
    void finish(const QList<ScannedBarcode> &found);
    // Forgets the value, so recognition starts again.
    void renew();

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool isScanned() const { return m_scanned; }
    [[nodiscard]] QString scannedValue() const { return m_value; }

private:
    bool m_busy = false;
    bool m_scanned = false;
    QString m_value;
};
