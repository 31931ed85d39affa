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
    if (!kind)
        return Road::other;
    switch (*kind) {
    case EntityType::local:
        return Road::local;
    case EntityType::oracleCloudSimilar:
        return Road::oracleSimilar;
    case EntityType::oracleCloud:
    case EntityType::oracleEBS:
        return Road::oracle;
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness:
        return Road::dynamics;
    case EntityType::serviceNow:
        return Road::serviceNow;
    case EntityType::salesForce:
    case EntityType::quickBooks:
        return Road::salesForceOrQuickBooks;
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
        return Road::sap;
    case EntityType::zanREST:
    case EntityType::externalREST:
    case EntityType::Others:
    case EntityType::chart:
    case EntityType::scan:
    case EntityType::modulePath:
        return Road::other;
    }
    return Road::other;
}

Road roadOf(const FormHeader &document)
{
    return roadOf(kindOf(document));
}

bool isCloud(Road road)
{
    return road != Road::local && road != Road::other;
}

} // namespace FormServiceKinds
