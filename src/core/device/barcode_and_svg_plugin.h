#pragma once

#include "core/device/barcode_reading.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

// Barcodes read and written, and SVG drawings: the barcode library and Qt Svg live in a plugin
// (src/plugins/barcode_svg), loaded the first time a scan, a printed document or a logo needs
// them, so neither is loaded before the first screen.
class SvgDrawing {
public:
    virtual ~SvgDrawing() = default;
    // The drawing's own size (its view box); empty when the file names none.
    [[nodiscard]] virtual QSizeF naturalSize() const = 0;
    virtual void render(QPainter &painter, const QRectF &target) const = 0;
};

// A barcode symbol as its grid of dark and light cells, row by row (width * height, row-major).
struct BarcodeMatrix {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    QString error; // why no symbol could be made; empty when it was
};

class BarcodeAndSvgPlugin {
public:
    virtual ~BarcodeAndSvgPlugin() = default;
    // Every barcode in an 8-bit luminance image whose rows lie `stride` bytes apart, in the order
    // the recogniser reports them.
    [[nodiscard]] virtual QList<ScannedBarcode> readLuminance(const unsigned char *pixels, int width, int height,
                                                              int stride) const = 0;
    // A PDF417 symbol (error correction level 2, no quiet zone) of the text's UTF-8 bytes.
    [[nodiscard]] virtual BarcodeMatrix encodePdf417(const QString &text) const = 0;
    // The drawing of an SVG text; null when the text is no drawing Qt Svg can render.
    [[nodiscard]] virtual std::unique_ptr<SvgDrawing> openSvg(const QByteArray &text) const = 0;
};

#define PONTUM_BARCODE_AND_SVG_PLUGIN_IID "org.pontum.BarcodeAndSvgPlugin/1.0"
Q_DECLARE_INTERFACE(BarcodeAndSvgPlugin, PONTUM_BARCODE_AND_SVG_PLUGIN_IID)

namespace BarcodeAndSvg {

// The plugin, loaded on the first call from any thread. Throws std::runtime_error when it cannot
// be loaded: a scan or print then fails with that message instead of the app failing to start.
[[nodiscard]] const BarcodeAndSvgPlugin &plugin();
// Whether the plugin has been loaded by now (start-up must not load it).
[[nodiscard]] bool isLoaded();

} // namespace BarcodeAndSvg
