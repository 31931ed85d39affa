/*
 * Draws icons by writing their names in an icon font, whose ligatures turn each name into one
 * glyph. The font is looked for on first use, and the result holds for the rest of the run.
 * Pixmaps and icons share one drawing routine: a pixmap is drawn once for a fixed ratio and
 * cached, while an icon carries an engine that draws again for each size and scale asked of it.
 */
#include "ui/kit/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>

namespace MaterialIcon {
namespace {

const char *const kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

// Empty until ensureLoaded() has found a font, and it stays empty if none is found.
QString g_family;

// With the icon font, the glyph is as high as its area. Without it the whole name has to fit as
// text, so a quarter of the size is used, at least 6: 48 gives 12, while 16 gives 6.
QFont glyphFont(int pixelSize)
{
    QFont font;
    if (ensureLoaded()) {
        font = QFont(g_family);
        font.setPixelSize(std::max(1, pixelSize));
    } else {
        font.setPixelSize(std::max(6, pixelSize / 4));
    }
    return font;
}

// Leaves its pen, font and render hint set on the painter, so a caller with a borrowed painter
// must save and restore it.
void drawGlyph(QPainter &painter, const QRect &area, const QString &name, const QColor &color)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(glyphFont(std::min(area.width(), area.height())));
    painter.drawText(area, Qt::AlignCenter, name);
}

// Draws the glyph for each size and device pixel ratio a widget asks for: an icon made from a
// pixmap of 1x pixels is scaled up, and blurred, on a screen at 150 % or 200 %.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, int size, QColor color) : m_name(std::move(name)), m_size(size), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // A 24-pixel icon stays 24 pixels, centred, in a 40-pixel area and shrinks to 16 in a
        // 16-pixel one.
        const QSize drawn = QSize(m_size, m_size).boundedTo(rect.size());
        QRect area(QPoint(0, 0), drawn);
        area.moveCenter(rect.center());
        painter->save();
        drawGlyph(*painter, area, m_name, colorFor(mode));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels (the logical size times scale), as QIcon asks for it.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const qreal ratio = scale > 0 ? scale : 1.0;
        // The icon's own size is scaled before it caps the request: size 24 at scale 1.5 allows 36
        // pixels, so a 48-pixel request gives 36 and a 30-pixel request gives 30.
        const int side = std::min(qRound(m_size * ratio), std::min(size.width(), size.height()));
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        // An empty request yields a null pixmap, on which a painter can't be opened.
        if (side <= 0)
            return pm;
        QPainter painter(&pm);
        drawGlyph(painter, QRect(0, 0, side, side), m_name, colorFor(mode));
        return pm;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QSize(m_size, m_size).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QString key() const override { return QStringLiteral("PontumGlyph"); }
    QIconEngine *clone() const override { return new GlyphIconEngine(m_name, m_size, m_color); }
    QString iconName() override { return m_name; }

    // A scaled request that arrives through the hook gets the same drawing as a direct call; other
    // ids go to the base class.
    void virtual_hook(int id, void *data) override
    {
        if (id == QIconEngine::ScaledPixmapHook) {
            auto *arg = static_cast<QIconEngine::ScaledPixmapArgument *>(data);
            arg->pixmap = scaledPixmap(arg->size, arg->mode, arg->state, arg->scale);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    // Only the disabled mode differs: it multiplies the alpha, so a colour that is already
    // translucent fades further, from 0.45 to about 0.17.
    QColor colorFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
        QColor faded = m_color;
        faded.setAlphaF(m_color.alphaF() * 0.38f);
        return faded;
    }

    QString m_name;
    int m_size;
    QColor m_color;
};

} // namespace

bool ensureLoaded()
{
    // The static runs the search once and keeps a failure too: a font installed later is not
    // noticed until the next start.
    static const bool loaded = [] {
        // The TrueType file first, even when the family is installed: the installed family may
        // resolve to its WOFF2 file, which is decompressed (and held unpacked) on every start.
        for (const char *file : kFontFiles) {
            if (!QFile::exists(QString::fromLatin1(file)))
                continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            // A file that fails to register, or registers without a family, is passed over and the
            // search goes on.
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()) {
                g_family = QFontDatabase::applicationFontFamilies(id).first();
                return true;
            }
        }
        if (QFontDatabase::families().contains(QStringLiteral("Material Icons"))) {
            g_family = QStringLiteral("Material Icons");
            return true;
        }
        return false;
    }();
    return loaded;
}

QString family()
{
    ensureLoaded();
    return g_family;
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    // A ratio of zero or less means the application's own, never below 1; before an application
    // object exists it is 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : std::max<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    // Rows of a list show the same few glyphs: each is drawn once, the copies share its pixels.
    const QString key = QStringLiteral("pontum-glyph:%1:%2:%3:%4").arg(name).arg(size).arg(color.rgba(), 0, 16).arg(ratio);
    QPixmap pm;
    // The key holds name, size, colour with alpha, and ratio. Anything else that comes to affect
    // the drawing must join it, or stale pixmaps would be returned.
    if (QPixmapCache::find(key, &pm))
        return pm;
    // Size 24 at ratio 1.5 makes 36 x 36 real pixels. The ratio is set before painting, so the
    // glyph is still placed in logical 24 x 24 coordinates.
    pm = QPixmap(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache.
        QPainter painter(&pm);
        drawGlyph(painter, QRect(0, 0, size, size), name, color);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon icon(const QString &name, int size, const QColor &color)
{
    return QIcon(new GlyphIconEngine(name, size, color));
}

// Shapes the name as text and counts the resulting glyphs: "error" gives 1 with a ligature and 5
// when spelled out. Without the icon font the answer is false.
bool drawsOneGlyph(const QString &name)
{
    if (!ensureLoaded() || name.isEmpty())
        return false;
    QTextLayout layout(name, glyphFont(24));
    layout.beginLayout();
    // Glyph runs are taken from laid-out lines, so one line has to be created even though nothing
    // is drawn.
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    return glyphs == 1;
}

// The pixmap is made once at the application's ratio, and the icon's name serves assistive tools
// as the label's text.
QLabel *label(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(pixmap(name, size, color));
    l->setAlignment(Qt::AlignCenter);
    l->setAccessibleName(name);
    return l;
}

} // namespace MaterialIcon
