/*
 * Finds which road the form service takes for a document, going from its entity definition to the
 * kind and from there to the back-end profile.
 */
#include "core/form/form_service_kinds.h"

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"

namespace FormServiceKinds {

std::optional<EntityType> kindOf(const FormHeader &document)
{
    return document.entityDefinition ? document.entityDefinition->entityType : std::nullopt;
}

Road roadOf(std::optional<EntityType> kind)
{
    // No kind reads as Others, whose road is other.
    return backend::profile(kind).form;
}

Road roadOf(const FormHeader &document)
{
    return roadOf(kindOf(document));
}

bool isCloud(Road road)
{
    // Written as an exclusion, so a road added to the enum counts as cloud unless it is named
    // here.
    return road != Road::local && road != Road::other;
}

} // namespace FormServiceKinds
