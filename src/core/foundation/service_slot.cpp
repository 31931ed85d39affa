#include "core/foundation/service_slot.h"

#include <algorithm>
#include <mutex>

namespace {

struct SlotRegister {
    std::mutex guard;
    std::vector<const ServiceSlotBase *> slots;
};

// Made by the first slot, so it outlives every slot (statics end in the reverse order of their
// making), whichever file's slots are made first.
SlotRegister &slotRegister()
{
    static SlotRegister known;
    return known;
}

} // namespace

ServiceSlotBase::ServiceSlotBase(const char *name) : m_name(name)
{
    SlotRegister &known = slotRegister();
    const std::lock_guard lock(known.guard);
    known.slots.push_back(this);
}

ServiceSlotBase::~ServiceSlotBase()
{
    SlotRegister &known = slotRegister();
    const std::lock_guard lock(known.guard);
    std::erase(known.slots, this);
}

namespace ServiceSlots {

std::vector<const ServiceSlotBase *> all()
{
    SlotRegister &known = slotRegister();
    const std::lock_guard lock(known.guard);
    return known.slots;
}

} // namespace ServiceSlots
