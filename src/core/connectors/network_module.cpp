#include "core/connectors/network_module.h"

#include "core/foundation/on_demand_module.h"
#include "device/module_dir.h"

namespace NetworkModules {

const NetworkModule &get()
{
    static OnDemand<NetworkModule> module(QStringLiteral("pontum_network"), kNetworkModuleEntry, pontumCoreModuleDir,
                                          "The network module");
    return module.get();
}

} // namespace NetworkModules
