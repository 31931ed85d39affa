#include "core/foundation/service_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

bool listed(const ServiceSlotBase *slot)
{
    const std::vector<const ServiceSlotBase *> all = ServiceSlots::all();
    return std::find(all.begin(), all.end(), slot) != all.end();
}

struct Greeter {
    virtual ~Greeter() = default;
    [[nodiscard]] virtual int greet() const = 0;
};
struct Loud : Greeter {
    [[nodiscard]] int greet() const override { return 2; }
};

// The register is what the composition test walks: a slot is in it exactly while it lives.
TEST(ServiceSlotTest, IsListedByNameWhileItLives)
{
    const ServiceSlotBase *gone = nullptr;
    {
        ServiceSlot<Greeter *> slot("greeter");
        gone = &slot;
        ASSERT_TRUE(listed(&slot));
        EXPECT_STREQ(slot.name(), "greeter");
    }
    EXPECT_FALSE(listed(gone)) << "a slot that went is no longer walked";
}

// A test fakes a slot's service and puts back what `set` answered.
TEST(ServiceSlotTest, SetAnswersTheReplacedServiceAndRequireNamesAnEmptySlot)
{
    Loud real;
    Loud fake;
    ServiceSlot<Greeter *> slot("greeter");
    EXPECT_TRUE(slot.isEmpty());
    try {
        (void)slot.require();
        ADD_FAILURE() << "an empty slot was required without a throw";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "no greeter is installed");
    }
    EXPECT_EQ(slot.set(&real), nullptr);
    EXPECT_EQ(slot.set(&fake), &real);
    EXPECT_EQ(slot.require(), &fake);
    slot.set(&real);
    EXPECT_EQ(slot.get(), &real);
    EXPECT_FALSE(slot.isEmpty());
}

// Makers and owned services count as empty the same way pointers do; a slot may start with the
// platform's own service.
TEST(ServiceSlotTest, MakersAndOwnedServicesAreEmptyUntilInstalled)
{
    ServiceSlot<std::function<int()>> maker("maker");
    ServiceSlot<std::unique_ptr<Greeter>> owned("owned greeter");
    ServiceSlot<std::function<int()>> withDefault("maker with a default", [] { return 7; });
    EXPECT_TRUE(maker.isEmpty());
    EXPECT_TRUE(owned.isEmpty());
    EXPECT_FALSE(withDefault.isEmpty());
    EXPECT_EQ(withDefault.require()(), 7);

    maker.set([] { return 1; });
    const std::unique_ptr<Greeter> before = owned.set(std::make_unique<Loud>());
    EXPECT_FALSE(before);
    EXPECT_FALSE(maker.isEmpty());
    EXPECT_EQ(owned.require()->greet(), 2);
}

} // namespace
