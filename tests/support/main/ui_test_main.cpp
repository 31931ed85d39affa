#include "core/foundation/plugin_loader.h"
#include "core/metadata/app_instance_secrets.h"
#include "own_threads_check.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The headless platform warns on every raise, keyboard grab and size hint it cannot honour:
// thousands of lines that bury a failing case's own output.
void withoutHeadlessNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    g_defaultHandler = qInstallMessageHandler(withoutHeadlessNotices);
    // Widget tests run headless; they build widgets and grab them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PontumTests"));
    Plugins::setFolder(QStringLiteral(PONTUM_PLUGIN_DIR));
    // Instance rows are written protected, as in the app once it is composed, in every test.
    AppInstanceSecrets::installRowProtector();
    testing::InitGoogleTest(&argc, argv);
    return runAllTestsAndEndOwnThreads();
}
