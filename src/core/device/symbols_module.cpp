#include "core/device/symbols_module.h"

#include "core/foundation/on_demand_module.h"
#include "device/module_dir.h"

namespace SymbolsModules {
namespace {

// Frames are read on worker threads while a print may run on the UI thread: one opens it.
OnDemand<SymbolsModule> &module()
{
    static OnDemand<SymbolsModule> symbols(QStringLiteral("pontum_symbols"), kSymbolsModuleEntry, pontumCoreModuleDir,
                                           "The barcode and drawing module");
    return symbols;
}

} // namespace

const SymbolsModule &get()
{
    return module().get();
}

bool isLoaded()
{
    return module().isLoaded();
}

} // namespace SymbolsModules
