#include "core/foundation/plugin_loader.h"
#include "core/metadata/app_instance_secrets.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    // Widget tests run headless; they build widgets and grab them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PontumTests"));
    Plugins::setFolder(QStringLiteral(PONTUM_PLUGIN_DIR));
    // Instance rows are written protected, as in the app once it is composed, in every test.
    AppInstanceSecrets::installRowProtector();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
