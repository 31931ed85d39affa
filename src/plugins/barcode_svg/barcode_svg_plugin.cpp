// The barcode library and Qt Svg behind BarcodeAndSvgPlugin: a plugin the app loads the first time
// it reads or writes a barcode or draws an SVG logo.
#include "core/device/barcode_and_svg_plugin.h"

// The reader's texts as UTF-8 (the library's coming default); both forms are taken below.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <exception>

namespace {

[[maybe_unused]] QString barcodeText(const std::string &text)
{
    return QString::fromStdString(text);
}

[[maybe_unused]] QString barcodeText(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

class Drawing final : public SvgDrawing {
public:
    explicit Drawing(const QByteArray &text) : m_renderer(text) {}
    [[nodiscard]] bool isValid() const { return m_renderer.isValid(); }
    [[nodiscard]] QSizeF naturalSize() const override
    {
        return m_renderer.defaultSize().isValid() ? m_renderer.viewBoxF().size() : QSizeF();
    }
    void render(QPainter &painter, const QRectF &target) const override
    {
        const_cast<QSvgRenderer &>(m_renderer).render(&painter, target);
    }

private:
    QSvgRenderer m_renderer;
};

class BarcodeAndSvgLibraries final : public QObject, public BarcodeAndSvgPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PONTUM_BARCODE_AND_SVG_PLUGIN_IID)
    Q_INTERFACES(BarcodeAndSvgPlugin)

public:
    QList<ScannedBarcode> readLuminance(const unsigned char *pixels, int width, int height, int stride) const override
    {
        QList<ScannedBarcode> found;
        try {
            ZXing::DecodeHints hints;
            hints.setTryHarder(true);
            const ZXing::ImageView view(pixels, width, height, ZXing::ImageFormat::Lum, stride);
            for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
                if (!result.isValid())
                    continue;
                const ZXing::Position &corners = result.position();
                int left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
                for (int i = 1; i < 4; ++i) {
                    left = std::min(left, corners[i].x);
                    right = std::max(right, corners[i].x);
                    top = std::min(top, corners[i].y);
                    bottom = std::max(bottom, corners[i].y);
                }
                found.append({barcodeText(result.text()), QRectF(QPointF(left, top), QPointF(right, bottom))});
            }
        } catch (const std::exception &) {
            // A frame the recogniser cannot take holds no barcode for the scanner.
            return {};
        }
        return found;
    }

    BarcodeMatrix encodePdf417(const QString &text) const override
    {
        BarcodeMatrix symbol;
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
            // The error crosses the plugin's edge as text, not as an exception.
            symbol = {};
            symbol.error = QString::fromUtf8(e.what());
        }
        return symbol;
    }

    std::unique_ptr<SvgDrawing> openSvg(const QByteArray &text) const override
    {
        auto drawing = std::make_unique<Drawing>(text);
        if (!drawing->isValid())
            return nullptr;
        return drawing;
    }
};

} // namespace

#include "barcode_svg_plugin.moc"
