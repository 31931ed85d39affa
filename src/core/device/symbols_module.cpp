#include "core/device/symbols_module.h"

#include "device/module_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace SymbolsModules {
namespace {

std::atomic<const SymbolsModule *> loaded{nullptr};

// The module beside the program first (an installed app), then where the build put it. The
// library stays loaded for the life of the process.
const SymbolsModule *load(QString &why)
{
    using Entry = const SymbolsModule *(*)();
    const QStringList folders{QCoreApplication::applicationDirPath(), QString::fromUtf8(pontumCoreModuleDir)};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QLibrary module(QDir(folder).filePath(QStringLiteral("pontum_symbols")));
        if (auto entry = reinterpret_cast<Entry>(module.resolve(kSymbolsModuleEntry)))
            return entry();
        why = module.errorString();
    }
    return nullptr;
}

} // namespace

const SymbolsModule &get()
{
    if (const SymbolsModule *module = loaded.load(std::memory_order_acquire))
        return *module;
    // Frames are read on worker threads while a print may run on the UI thread: one loads.
    static std::mutex loading;
    const std::lock_guard lock(loading);
    if (const SymbolsModule *module = loaded.load(std::memory_order_acquire))
        return *module;
    QString why;
    const SymbolsModule *module = load(why);
    if (!module)
        throw std::runtime_error("The barcode and drawing module could not be loaded: " + why.toStdString());
    loaded.store(module, std::memory_order_release);
    return *module;
}

bool isLoaded()
{
    return loaded.load(std::memory_order_acquire) != nullptr;
}

} // namespace SymbolsModules
