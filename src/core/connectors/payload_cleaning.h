#pragma once

#include "core/foundation/value.h"

namespace connectors {

// The copy of a creation payload that is sent: entries whose value is null, or whose text is empty,
// "{}" or "null" in any letter case, and the "@odata.context" entry are left out; order is kept.
// Throws ConnectorError when the payload is not a map.
[[nodiscard]] Value cleanDataBeforePosting(const Value &payload);

} // namespace connectors
