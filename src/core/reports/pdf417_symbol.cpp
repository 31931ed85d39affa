#include "core/reports/pdf417_symbol.h"

#include "core/device/barcode_and_svg_plugin.h"

#include <stdexcept>

// The barcode library is in a plugin, loaded by the first document that prints a symbol.
Pdf417Symbol Pdf417Symbol::encode(const QString &text)
{
    BarcodeMatrix made;
    try {
        made = BarcodeAndSvg::plugin().encodePdf417(text);
    } catch (const std::runtime_error &e) {
        made.error = QString::fromUtf8(e.what());
    }
    if (!made.error.isEmpty())
        throw std::runtime_error("The barcode cannot be made: " + made.error.toStdString());
    Pdf417Symbol symbol;
    symbol.width = made.width;
    symbol.height = made.height;
    symbol.dark = std::move(made.dark);
    return symbol;
}
