#include "core/foundation/plugin_loader.h"
#include "core/rules/own_threads.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    // Printing draws its barcodes with the app's plugin, from where the build puts it.
    Plugins::setFolder(QStringLiteral(PONTUM_PLUGIN_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Nothing a benchmark set going may run on into the statics' teardown.
    return OwnThreads::waitForAll(std::chrono::minutes(1)) ? 0 : 1;
}
