/*
 * Keeps the installed generators pointer in a file-local slot, which set() fills and get() reads;
 * nothing here deletes it.
 */
#include "core/shell/metadata_generators.h"

#include "core/foundation/service_slot.h"

#include <utility>

namespace {
ServiceSlot<MetadataGenerators *> g_generators("metadata generators");
} // namespace

namespace MetadataGeneratorServices {

MetadataGenerators *set(MetadataGenerators *generators) { return g_generators.set(generators); }

MetadataGenerators *get() { return g_generators.get(); }

} // namespace MetadataGeneratorServices
