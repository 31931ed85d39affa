#include "core/foundation/on_demand_module.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Nothing {
    int value = 0;
};

// A module that is missing fails the one action that needs it, with a message naming it, and
// leaves nothing half-loaded: the next call tries again.
TEST(OnDemandModule, AMissingModuleIsNamedAndTriedAgain)
{
    OnDemand<Nothing> module(QStringLiteral("pontum_no_such_module"), "no_entry", "/nonexistent", "The test module");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)module.get();
            FAIL() << "a missing module was opened";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()).rfind("The test module could not be loaded: ", 0), 0u) << e.what();
        }
        EXPECT_FALSE(module.isLoaded());
    }
}

} // namespace
