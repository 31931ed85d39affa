#pragma once

#include "core/device/barcode_reading.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

// Barcodes read and written, and SVG drawings: the barcode library and Qt Svg live in a module of
// their own (build/modules/pontum_symbols.so), loaded the first time a scan, a printed document or
// a logo needs them. Linked into the program, both were loaded and relocated before every first
// screen. Header-only on purpose: the module and the app see this one definition and share no
// library beyond Qt.
class SvgDrawing {
public:
    virtual ~SvgDrawing() = default;
    // The drawing's own size (its view box); empty when the file names none.
    [[nodiscard]] virtual QSizeF naturalSize() const = 0;
    virtual void render(QPainter &painter, const QRectF &target) const = 0;
};

// The modules of a barcode symbol, row by row (width * height, row-major).
struct SymbolModules {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    QString error; // why no symbol could be made; empty when it was
};

class SymbolsModule {
public:
    virtual ~SymbolsModule() = default;
    // Every barcode in an 8-bit luminance image whose rows lie `stride` bytes apart, in the order
    // the recogniser reports them.
    [[nodiscard]] virtual QList<ScannedBarcode> readLuminance(const unsigned char *pixels, int width, int height,
                                                              int stride) const = 0;
    // A PDF417 symbol (error correction level 2, no quiet zone) of the text's UTF-8 bytes.
    [[nodiscard]] virtual SymbolModules encodePdf417(const QString &text) const = 0;
    // The drawing of an SVG text; null when the text is no drawing Qt Svg can render.
    [[nodiscard]] virtual std::unique_ptr<SvgDrawing> openSvg(const QByteArray &text) const = 0;
};

// The name the module exports its one instance under.
inline constexpr const char *kSymbolsModuleEntry = "pontum_symbols_module";

namespace SymbolsModules {

// The module, loaded on the first call (beside the program first, then where the build put it).
// Throws std::runtime_error when it cannot be loaded: a scan or print then fails with that
// message instead of the app failing to start.
[[nodiscard]] const SymbolsModule &get();
// Whether the module has been loaded by now (start-up must not load it).
[[nodiscard]] bool isLoaded();

} // namespace SymbolsModules
