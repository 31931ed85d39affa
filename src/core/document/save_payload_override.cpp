/*
 * Holds the payload override in one file-local slot, so that callers of set and callers of get
 * meet at the same pointer.
 */
#include "core/document/save_payload_override.h"

#include "core/foundation/service_slot.h"

namespace SavePayloadOverrides {
namespace {
ServiceSlot<SavePayloadOverride *> g_payloadOverride("save payload override");
} // namespace

SavePayloadOverride *set(SavePayloadOverride *payloadOverride)
{
    return g_payloadOverride.set(payloadOverride);
}

SavePayloadOverride *get()
{
    return g_payloadOverride.get();
}

} // namespace SavePayloadOverrides
