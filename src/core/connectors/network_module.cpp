#include "core/connectors/network_module.h"

#include "device/module_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace NetworkModules {
namespace {

std::atomic<const NetworkModule *> loaded{nullptr};

// The module beside the program first (an installed app), then where the build put it. The
// library stays loaded for the life of the process.
const NetworkModule *load(QString &why)
{
    using Entry = const NetworkModule *(*)();
    const QStringList folders{QCoreApplication::applicationDirPath(), QString::fromUtf8(pontumCoreModuleDir)};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QLibrary module(QDir(folder).filePath(QStringLiteral("pontum_network")));
        if (auto entry = reinterpret_cast<Entry>(module.resolve(kNetworkModuleEntry)))
            return entry();
        why = module.errorString();
    }
    return nullptr;
}

} // namespace

const NetworkModule &get()
{
    if (const NetworkModule *module = loaded.load(std::memory_order_acquire))
        return *module;
    static std::mutex loading;
    const std::lock_guard lock(loading);
    if (const NetworkModule *module = loaded.load(std::memory_order_acquire))
        return *module;
    QString why;
    const NetworkModule *module = load(why);
    if (!module)
        throw std::runtime_error("The network module could not be loaded: " + why.toStdString());
    loaded.store(module, std::memory_order_release);
    return *module;
}

} // namespace NetworkModules
