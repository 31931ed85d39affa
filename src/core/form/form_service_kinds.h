#pragma once

#include "core/foundation/enums.h"

#include <optional>

class FormHeader;

// The roads the form service takes per back-end kind. Every operation of the service (load, new
// record, save, delete, print, export, share) chooses by these; the switch in roadOf has no
// default, so a new kind is a build failure until it is given a road.
namespace FormServiceKinds {

enum class Road {
    local,                  // the app's own tables
    oracleSimilar,          // oracleCloudSimilar
    oracle,                 // oracleCloud, oracleEBS
    dynamics,               // msDynamics, msDynamicsBusiness
    serviceNow,
    salesForceOrQuickBooks, // salesForce, quickBooks
    sap,                    // sapHana, sapHanaCloud, sapHanaCloudSimilar
    other,                  // zanREST, externalREST, Others and the menu-only kinds; no kind at all
};

// The kind of a document: its entity definition's kind; none without a definition.
[[nodiscard]] std::optional<EntityType> kindOf(const FormHeader &document);
[[nodiscard]] Road roadOf(std::optional<EntityType> kind);
[[nodiscard]] Road roadOf(const FormHeader &document);
// The eleven cloud kinds: every road but local and other.
[[nodiscard]] bool isCloud(Road road);

} // namespace FormServiceKinds
