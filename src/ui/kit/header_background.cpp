/*
 * Paints a title-bar background from a decoration, which is either an image or a plain colour. The
 * builder picks the decoration from the settings and the colour scheme, and a small widget keeps a
 * copy and paints it on every repaint. The asset lookup serves both steps: it decides whether the
 * image is chosen and finds its file again when painting.
 */
#include "ui/kit/header_background.h"

#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace kit {
namespace {

class DecoratedBox : public QWidget {
public:
    DecoratedBox(shell::BoxDecoration decoration, QWidget *parent) : QWidget(parent), m_decoration(std::move(decoration))
    {
        setObjectName(QStringLiteral("headerBackGround"));
    }
    const shell::BoxDecoration &decoration() const { return m_decoration; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintDecoration(p, rect(), m_decoration);
    }

private:
    shell::BoxDecoration m_decoration;
};

} // namespace

// Tries the program's directory, its parent and then the working directory; the first existing
// match wins.
std::optional<QString> assetPath(const QString &asset)
{
    const QStringList roots = {QCoreApplication::applicationDirPath(),
                               QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("..")),
                               QDir::currentPath()};
    for (const QString &root : roots) {
        const QString path = QDir(root).filePath(asset);
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

void paintDecoration(QPainter &painter, const QRect &rect, const shell::BoxDecoration &decoration)
{
    // An image that can't be found falls through to the colour. One that is found ends the
    // painting, so the colour never shows beneath a translucent image.
    if (decoration.imagePath) {
        if (const auto path = assetPath(*decoration.imagePath)) {
            painter.setOpacity(decoration.opacity);
            painter.drawPixmap(rect, QPixmap(*path));
            // Opacity goes back to fully opaque, not to the value the caller had set.
            painter.setOpacity(1.0);
            return;
        }
    }
    if (decoration.color)
        painter.fillRect(rect, *decoration.color);
}

QWidget *headerBackGround(std::optional<double> height, QWidget *parent)
{
    // A base font size of 14 gives a default height of 28.
    const double h = height.value_or(2 * DeviceDetails::defaultFontSize());
    shell::BoxDecoration decoration;
    decoration.color = SettingsState::schemeColor(ColorSchemes::headerBg, QColor::fromRgba(0xFF312D2A));
    // Without the shipped image the header keeps its colour rather than going blank.
    if (SettingsState::instance().showBackGroundImage && assetPath(shell::headerImageAsset))
        decoration.imagePath = shell::headerImageAsset;
    auto *box = new DecoratedBox(decoration, parent);
    box->setFixedHeight(qRound(h));
    return box;
}

} // namespace kit
