#include "ui/kit/app_bar.h"
#include "ui/kit/material_icon.h"
#include "ui/shell/theme.h"

#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Mean lightness (0 dark .. 255 light) of a widget's picture inside its parent's.
int lightnessOf(const QImage &picture, const QRect &area)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++count)
            sum += QColor(picture.pixel(x, y)).lightness();
    return count ? int(sum / count) : 0;
}

// A flat tool button with a white icon on a dark bar stays dark when pointed at or pressed, so its
// icon is still seen (the platform style painted it a light panel, a blank white square).
TEST(FlatToolButtons, KeepTheirIconInSightWhenPointedAtOrPressed)
{
    applyTheme(ThemeData{});
    AppBar bar(QStringLiteral("Orders"), QColor(0x0D, 0x3B, 0x55), Qt::white);
    auto *button = new QToolButton(&bar);
    button->setAutoRaise(true);
    button->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 24, Qt::white));
    button->setIconSize(QSize(24, 24));
    bar.resize(300, 56);
    button->setGeometry(120, 8, 40, 40);
    bar.show();
    const QRect area = button->geometry();
    const int resting = lightnessOf(bar.grab().toImage(), area);
    const struct {
        const char *what;
        std::function<void()> set;
    } states[] = {
        {"pointed at", [button] { button->setAttribute(Qt::WA_UnderMouse, true); }},
        {"pressed", [button] { button->setDown(true); }},
    };
    for (const auto &s : states) {
        s.set();
        const int lit = lightnessOf(bar.grab().toImage(), area);
        EXPECT_LT(lit, 128) << s.what << ": the button turned light (" << lit << ")";
        EXPECT_GT(lit, resting) << s.what << ": the state is still shown";
    }
}

} // namespace
