#include "core/reports/pdf417_symbol.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <stdexcept>

Pdf417Symbol Pdf417Symbol::encode(const QString &text)
{
    Pdf417Symbol symbol;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
        writer.setEccLevel(2);
        writer.setMargin(0);
        const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
        symbol.width = matrix.width();
        symbol.height = matrix.height();
        symbol.dark.resize(size_t(symbol.width) * size_t(symbol.height));
        for (int y = 0; y < symbol.height; ++y)
            for (int x = 0; x < symbol.width; ++x)
                symbol.dark[size_t(y) * size_t(symbol.width) + size_t(x)] = matrix.get(x, y);
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("The barcode cannot be made: ") + e.what());
    }
    return symbol;
}
