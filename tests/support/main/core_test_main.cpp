#include "core/foundation/plugin_loader.h"
#include "core/metadata/app_instance_secrets.h"
#include "own_threads_check.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char **argv)
{
    // Logic tests need an event loop, fonts and images, never widgets: the core links no Qt Widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PontumTests"));
    Plugins::setFolder(QStringLiteral(PONTUM_PLUGIN_DIR));
    // Instance rows are written protected, as in the app once it is composed, in every test.
    AppInstanceSecrets::installRowProtector();
    testing::InitGoogleTest(&argc, argv);
    return runAllTestsAndEndOwnThreads();
}
