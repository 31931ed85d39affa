#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

// The clean-up of a document's payload just before the cloud save road posts it, for the entity
// paths whose endpoint accepts less than, or other than, what the document holds (the
// business-rules area implements it; the save road only asks).
class SavePayloadOverride {
public:
    virtual ~SavePayloadOverride() = default;
    // True for the entity paths that have a clean-up.
    [[nodiscard]] virtual bool cleans(const QString &entityPath) const = 0;
    // The cleaned payload, or absent when the entity path has no clean-up. An empty map means
    // nothing of the payload is to be posted.
    [[nodiscard]] virtual std::optional<Value> overrideDataMap(Value dataMap, const QString &entityPath) const = 0;
};

namespace SavePayloadOverrides {
// Installs the override (not owned; null: every payload is posted as the document holds it).
// Answers the previous one.
SavePayloadOverride *set(SavePayloadOverride *payloadOverride);
[[nodiscard]] SavePayloadOverride *get();
} // namespace SavePayloadOverrides
