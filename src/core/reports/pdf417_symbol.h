#pragma once

#include <QString>

#include <vector>

// The modules of a PDF417 symbol (error correction level 2, no quiet zone), row by row: the
// barcode library stays behind this file. Throws std::runtime_error when the text cannot be
// encoded (too long for one symbol).
struct Pdf417Symbol {
    int width = 0;
    int height = 0;
    std::vector<bool> dark; // width * height, row-major

    [[nodiscard]] bool isDark(int x, int y) const { return dark[size_t(y) * size_t(width) + size_t(x)]; }
    [[nodiscard]] static Pdf417Symbol encode(const QString &text);
};
