#pragma once

#include <QImage>
#include <QString>

#include <algorithm>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

// A barcode drawn black on white, `scale` pixels per module, inside a quiet zone of `margin`
// pixels: what a camera would see of a printed label.
inline QImage barcodeImage(const QString &text, ZXing::BarcodeFormat format, int scale = 4, int margin = 40)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(0).encode(text.toStdString(), 0, 0);
    QImage image(matrix.width() * scale + 2 * margin, matrix.height() * scale + 2 * margin, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y)
        for (int dy = 0; dy < scale; ++dy) {
            uchar *row = image.scanLine(margin + y * scale + dy);
            for (int x = 0; x < matrix.width(); ++x)
                if (matrix.get(x, y))
                    std::fill_n(row + margin + x * scale, scale, uchar(0));
        }
    return image;
}
