#include "ui/kit/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>

namespace MaterialIcon {
namespace {

const char *const kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

QString g_family;

} // namespace

bool ensureLoaded()
{
    static const bool loaded = [] {
        // The TrueType file first, even when the family is installed: the installed family may
        // resolve to its WOFF2 file, which is decompressed (and held unpacked) on every start.
        for (const char *file : kFontFiles) {
            if (!QFile::exists(QString::fromLatin1(file)))
                continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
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
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    QFont font;
    if (ensureLoaded()) {
        font = QFont(g_family);
        font.setPixelSize(size);
    } else {
        font.setPixelSize(std::max(6, size / 4));
    }
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pm;
}

QLabel *label(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(pixmap(name, size, color, l->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    l->setAccessibleName(name);
    return l;
}

} // namespace MaterialIcon
