#pragma once

#include "core/device/barcode_reading.h"
#include "ui/kit/camera_feed.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPainter;
class AppBar;

// Draws the barcodes found in one frame over the live image: each box outlined in light green,
// its text on a dark strip at the box's top left.
struct BarcodeDetectorPainter {
    QList<ScannedBarcode> barcodes;
    QSizeF absoluteImageSize;
    int rotation = 0;

    void paint(QPainter &painter, QSizeF canvas) const;
    // A new frame size or another list of barcodes needs a new drawing.
    [[nodiscard]] bool shouldRepaint(const BarcodeDetectorPainter &previous) const;

    static constexpr QRgb accent = 0xFFB2FF59;
    static constexpr QRgb textBackground = 0x99000000;
};

// The live image of one camera, filling a black area, with the overlay on top. The camera is the
// last one facing back (the first when none does); every frame goes to onImage.
class CameraView : public QWidget {
    Q_OBJECT
public:
    using ImageReceiver = std::function<void(const QImage &frame, int rotation)>;

    CameraView(std::unique_ptr<CameraFeed> feed, QList<CameraDescription> cameras, ImageReceiver onImage,
               QWidget *parent = nullptr);
    ~CameraView() override;

    void setOverlay(std::optional<BarcodeDetectorPainter> overlay);
    [[nodiscard]] int cameraIndex() const { return m_cameraIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startLiveFeed();
    void stopLiveFeed();
    void processCameraImage(const QImage &frame);

    std::unique_ptr<CameraFeed> m_feed;
    QList<CameraDescription> m_cameras;
    ImageReceiver m_onImage;
    int m_cameraIndex = 0;
    QImage m_frame;
    std::optional<BarcodeDetectorPainter> m_overlay;
};

// The scanner: the live view, the value read last, "Select" and "New", and the three sizes of
// the live area. Recognition runs off the UI thread, one frame at a time; frames that arrive
// meanwhile, or once a value is held, are dropped.
class BarcodeScannerView : public QWidget {
    Q_OBJECT
public:
    BarcodeScannerView(std::unique_ptr<CameraFeed> feed, QList<CameraDescription> cameras, QWidget *parent = nullptr);

    // One frame from the camera (or a test).
    void processImage(const QImage &frame, int rotation);
    // Closes the view with the value read (the empty text when none was since the last "New").
    void returnValue();

    [[nodiscard]] const BarcodeScanSession &session() const { return m_session; }
    [[nodiscard]] double previewHeight() const { return m_previewHeight; }
    [[nodiscard]] CameraView *cameraView() const { return m_camera; }
    [[nodiscard]] AppBar *appBar() const { return m_appBar; }

Q_SIGNALS:
    void valueChosen(const QString &value);
    // A recognition ended (for tests and the overlay).
    void frameRead();

private:
    // What one frame showed: the codes found and the overlay that marks them.
    struct FrameRead {
        QList<ScannedBarcode> found;
        std::optional<BarcodeDetectorPainter> overlay;
    };

    QCoro::Task<> readFrame(QImage frame, int rotation);
    void showRead(const QList<ScannedBarcode> &found, std::optional<BarcodeDetectorPainter> overlay);
    void setPreviewShare(double share);

    BarcodeScanSession m_session;
    AppBar *m_appBar;
    CameraView *m_camera;
    QLabel *m_value;
    double m_previewHeight = 0;
};
