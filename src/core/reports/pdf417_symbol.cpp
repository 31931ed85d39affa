#include "core/reports/pdf417_symbol.h"

#include "core/device/symbols_module.h"

#include <stdexcept>

// The barcode library is in the symbols module, loaded by the first document that prints a symbol.
Pdf417Symbol Pdf417Symbol::encode(const QString &text)
{
    SymbolModules made;
    try {
        made = SymbolsModules::get().encodePdf417(text);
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
