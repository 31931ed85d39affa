#pragma once

#include "core/document/save_payload_override.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>

// Adapts the payload of certain business documents, just before it is posted, to what their
// endpoint accepts: members the endpoint rejects are dropped, header values copied into rows,
// account and locator combinations split into segments, issue quantities signed, missing
// interface ids filled, receiving transaction types derived, a SAP serial number moved to where
// the material document expects it. The entity path decides which rule applies.
class OracleScmOverrides : public SavePayloadOverride {
public:
    // Puts the clean-ups in the cloud save road's way (SavePayloadOverrides).
    static void install();

    // True for the entity paths that have a clean-up (exact, letter case counts).
    [[nodiscard]] bool cleans(const QString &entityPath) const override;

    // The cleaned payload (the given map, changed in place), or absent when the entity path has no
    // clean-up. An empty map means nothing of the payload is to be posted (a serial-number row
    // without a serial number).
    [[nodiscard]] std::optional<Value> overrideDataMap(Value dataMap, const QString &entityPath) const override;
};
