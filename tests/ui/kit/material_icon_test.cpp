#include "core/dashboard/dashboard_icons.h"
#include "core/lov/material_icons.h"
#include "core/menus/constants.h"
#include "core/metadata/initial_database.h"
#include "core/db/local_schema.h"
#include "ui/kit/material_icon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The opaque pixels of an image: a glyph that was drawn has some, an empty icon none.
int inkOf(const QImage &image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return ink;
}

TEST(MaterialIcon, EveryNameOfTheIconTableDrawsAGlyphOfItsOwn)
{
    ASSERT_TRUE(MaterialIcon::ensureLoaded()) << "the icon font is installed";
    const QStringList &names = MaterialIcons::baseNames();
    ASSERT_GT(names.size(), 1000);
    QStringList drawnAsLetters;
    for (const QString &name : names) {
        if (!MaterialIcon::drawsOneGlyph(name))
            drawnAsLetters << name;
    }
    EXPECT_TRUE(drawnAsLetters.isEmpty()) << drawnAsLetters.join(QLatin1Char(' ')).toStdString();
    // A name the font does not know is drawn letter by letter: that is what the check tells apart.
    for (const char *unknown : {"no_such_icon", "settingz"})
        EXPECT_FALSE(MaterialIcon::drawsOneGlyph(QString::fromLatin1(unknown))) << unknown;
}

TEST(MaterialIcon, TheSampleConfigurationNamesIconsOfTheTable)
{
    QStringList unknown;
    for (const TableSchema &table : LocalSchema::tables()) {
        const QString icon = InitialDatabase::iconOfLocalTable(table.tableName);
        if (!DashboardIcons::isKnown(icon) || !MaterialIcon::drawsOneGlyph(DashboardIcons::drawable(icon)))
            unknown << table.tableName + QLatin1Char('=') + icon;
    }
    for (const ButtonDetails &button : constants::customizationButtons()) {
        if (!DashboardIcons::isKnown(button.icon) || !MaterialIcon::drawsOneGlyph(DashboardIcons::drawable(button.icon)))
            unknown << button.code + QLatin1Char('=') + button.icon;
    }
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QLatin1Char(' ')).toStdString();

    // The tables get icons of their own, not one for all.
    QSet<QString> icons;
    for (const TableSchema &table : LocalSchema::tables())
        icons.insert(InitialDatabase::iconOfLocalTable(table.tableName));
    EXPECT_EQ(icons.size(), qsizetype(LocalSchema::tables().size()));
}

TEST(MaterialIcon, AnIconIsDrawnAtTheDevicePixelRatioItIsAskedFor)
{
    const QIcon icon = MaterialIcon::icon(QStringLiteral("settings"), 24, Qt::black);
    struct Case {
        qreal ratio;
        QSize pixels;
    };
    for (const Case c : {Case{1.0, QSize(24, 24)}, Case{1.5, QSize(36, 36)}, Case{2.0, QSize(48, 48)}}) {
        const QPixmap pm = icon.pixmap(QSize(24, 24), c.ratio);
        EXPECT_EQ(pm.size(), c.pixels) << c.ratio;
        EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), c.ratio);
        EXPECT_GT(inkOf(pm.toImage()), c.pixels.width()) << "the glyph is drawn, not left empty";
    }
    // A bigger icon area centres the glyph at its own size, as an icon made of a pixmap did.
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(24, 24));
    EXPECT_EQ(icon.pixmap(QSize(64, 64), 1.0).size(), QSize(24, 24));
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(16, 16));

    // At 2x the glyph has twice the detail: its edges are not those of the 1x glyph scaled up.
    const QImage sharp = icon.pixmap(QSize(24, 24), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage blurred = icon.pixmap(QSize(24, 24), 1.0).toImage().scaled(48, 48).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(sharp, blurred);

    // A pixmap asked for at a ratio holds that many pixels.
    const QPixmap pm = MaterialIcon::pixmap(QStringLiteral("menu"), 20, Qt::black, 2.0);
    EXPECT_EQ(pm.size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 2.0);
}

} // namespace
