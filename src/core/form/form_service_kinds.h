#pragma once

#include "core/foundation/back_end_profile.h"
#include "core/foundation/enums.h"

#include <optional>

class FormHeader;

// The roads the form service takes per back-end kind. Every operation of the service (load, new
// record, save, delete, print, export, share) chooses by these; each kind's road is a row of its
// back-end profile (backend::FormRoad), so a new kind gets its road where it gets its profile.
namespace FormServiceKinds {

using Road = backend::FormRoad;

// The kind of a document: its entity definition's kind; none without a definition.
[[nodiscard]] std::optional<EntityType> kindOf(const FormHeader &document);
[[nodiscard]] Road roadOf(std::optional<EntityType> kind);
[[nodiscard]] Road roadOf(const FormHeader &document);
// The roads of the eleven cloud kinds: every road but local and other.
[[nodiscard]] bool isCloud(Road road);

} // namespace FormServiceKinds
