#include "journey.h"

#include "ui/navigation/primary_drawer.h"

#include <QLabel>

namespace {

using StartScreen = Journey;

// The start screen's menu button opens the side drawer every other page has, on a phone and on a
// desktop.
TEST_F(StartScreen, ItsMenuButtonOpensTheSideDrawer)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("instanceLov"))) << topPageName().toStdString();
        ASSERT_TRUE(click(QStringLiteral("openDrawer")));
        auto *drawer = waitForVisible<PrimaryDrawer>(QString());
        ASSERT_TRUE(drawer);
        bool offersHome = false;
        for (QLabel *label : drawer->findChildren<QLabel *>())
            offersHome = offersHome || label->text() == QLatin1String("Home Screen");
        EXPECT_TRUE(offersHome);
        grab(QStringLiteral("start_drawer_%1").arg(size.width()));
    }
}

} // namespace
