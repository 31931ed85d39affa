#include "core/shell/metadata_generators.h"

#include "core/foundation/service_slot.h"

#include <utility>

namespace {
ServiceSlot<MetadataGenerators *> &slot()
{
    static ServiceSlot<MetadataGenerators *> s;
    return s;
}
} // namespace

namespace MetadataGeneratorServices {

MetadataGenerators *set(MetadataGenerators *generators) { return slot().set(generators); }

MetadataGenerators *get() { return slot().get(); }

} // namespace MetadataGeneratorServices
