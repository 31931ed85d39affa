#include "core/foundation/plugin_loader.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char **argv)
{
    // Logic tests need an event loop, fonts and images, never widgets: the core links no Qt Widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PontumTests"));
    Plugins::setFolder(QStringLiteral(PONTUM_PLUGIN_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
