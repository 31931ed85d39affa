// Reading barcodes from frames, mapping them onto the live view, and the scanner's frame rules.
#include "core/device/barcode_reading.h"
#include "support/barcode_images.h"

#include <gtest/gtest.h>

namespace {

TEST(BarcodeReading, GeneratedCodesAreReadBackFromImages)
{
    struct Case {
        const char *name;
        ZXing::BarcodeFormat format;
        QString text;
    };
    const Case cases[] = {
        {"QR", ZXing::BarcodeFormat::QRCode, "PO-4711|Line 2|Qty 12"},
        {"PDF417", ZXing::BarcodeFormat::PDF417, "INV-2026-000123"},
        {"Code 128", ZXing::BarcodeFormat::Code128, "ITEM-00042"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The symbol is drawn and then read by our own reader, so text and format must survive the
        // round trip, including the "|" and spaces of the QR text.
        const QImage image = barcodeImage(c.text, c.format);
        const QList<ScannedBarcode> fromImage = BarcodeReading::read(image);
        ASSERT_EQ(fromImage.size(), 1);
        EXPECT_EQ(fromImage[0].displayText, c.text);
        // The box lies inside the quiet zone of 40 pixels around the symbol.
        EXPECT_TRUE(QRectF(QPointF(35, 35), QSizeF(image.size()) - QSizeF(70, 70)).contains(fromImage[0].boundingBox.center()));
    }
}

TEST(BarcodeReading, UnreadableInputGivesNothing)
{
    // A new QImage has uninitialised pixels, so it must be filled before it can stand for a blank
    // frame.
    QImage blank(200, 200, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    EXPECT_TRUE(BarcodeReading::read(blank).isEmpty());
    EXPECT_TRUE(BarcodeReading::read(QImage()).isEmpty());
}

TEST(BarcodeReading, SensorOrientationsBecomeRotations)
{
    // The four right angles pass through unchanged and the other values tried become 0. Nothing is
    // wrapped round: 360 gives 0 by that rule, and -90 gives 0 and not 270.
    const std::pair<int, int> rotations[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {45, 0}, {360, 0}, {-90, 0}};
    for (const auto &[orientation, rotation] : rotations)
        EXPECT_EQ(BarcodeReading::rotationOf(orientation), rotation) << orientation;
}

TEST(BarcodeGeometry, FrameCoordinatesMapOntoTheCanvasByRotation)
{
    const QSizeF canvas(300, 400);
    const QSizeF frame(640, 480);
    struct Case {
        int rotation;
        bool iOS;
        double x, y;
        double canvasX, canvasY;
    };
    // At 90 and 270 the 640x480 frame lies on its side, so x is scaled by 480 and y by 640: 240 *
    // 300 / 480 = 150 and 320 * 400 / 640 = 200. On iOS the sides are not swapped: 240 * 300 / 640
    // = 112.5. At 270 x is also mirrored, giving 300 - 112.5 = 187.5 on iOS.
    const Case cases[] = {
        {90, false, 240, 320, 150, 200},  // x * 300 / 480, y * 400 / 640
        {90, true, 240, 320, 112.5, 320 * 400 / 480.0},
        {270, false, 240, 320, 150, 200}, // 300 - 240 * 300 / 480
        {270, true, 240, 320, 300 - 112.5, 320 * 400 / 480.0},
        {0, false, 320, 240, 150, 200},
        {180, false, 320, 240, 150, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << (c.iOS ? " iOS" : ""));
        EXPECT_DOUBLE_EQ(BarcodeGeometry::translateX(c.x, c.rotation, canvas, frame, c.iOS), c.canvasX);
        EXPECT_DOUBLE_EQ(BarcodeGeometry::translateY(c.y, c.rotation, canvas, frame, c.iOS), c.canvasY);
    }
    // An empty frame size maps to the canvas edge instead of dividing by zero.
    EXPECT_EQ(BarcodeGeometry::translateX(10, 0, canvas, QSizeF(), false), 0);
    // At 90 the height would be divided by the empty frame's other side, so the guard has to cover
    // the swapped sides too.
    EXPECT_EQ(BarcodeGeometry::translateY(10, 90, canvas, QSizeF(), false), 0);
}

TEST(CameraChoice, TheLastBackCameraElseTheFirst)
{
    const CameraDescription front{"front", false, 270};
    const CameraDescription back{"back", true, 90};
    // Two back cameras stand at 1 and 2, and the later one wins.
    EXPECT_EQ(CameraChoice::liveCameraIndex({front, back, back}), 2);
    EXPECT_EQ(CameraChoice::liveCameraIndex({back, front}), 0);
    EXPECT_EQ(CameraChoice::liveCameraIndex({front}), 0);
    // An empty list also gives 0, so a caller must check that there is a camera before using the
    // index.
    EXPECT_EQ(CameraChoice::liveCameraIndex({}), 0);
}

TEST(BarcodeScanSession, OneReadingAtATimeAndTheValueHeldUntilNew)
{
    BarcodeScanSession session;
    // A successful begin claims the session until finish is called, so each one needs its finish,
    // even when the frame held no barcode.
    ASSERT_TRUE(session.begin());
    EXPECT_FALSE(session.begin()) << "a frame arriving while one is read is dropped";
    session.finish({{"first", {}}, {"second", {}}});
    EXPECT_TRUE(session.isScanned());
    EXPECT_EQ(session.scannedValue(), "second") << "the frame's last barcode gives the value";
    EXPECT_FALSE(session.begin()) << "a held value drops every later frame";

    // Renewing clears the held value, which is what lets begin succeed again.
    session.renew();
    EXPECT_EQ(session.scannedValue(), "");
    ASSERT_TRUE(session.begin());
    // An empty result releases the claim without marking the session as scanned, so the next frame
    // is accepted without another renew.
    session.finish({});
    EXPECT_FALSE(session.isScanned()) << "a frame without barcodes keeps looking";
    EXPECT_FALSE(session.isBusy());
    EXPECT_TRUE(session.begin());
}

} // namespace
