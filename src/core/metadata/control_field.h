#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

// One form field controlling the select lists of others. dependentFields maps each dependent
// field to an object naming, per entity, the field that supplies that dependent field's list:
// {"Subinventory": {"subinventories": "SecondaryInventoryName"}, ...}.
class ControlField {
public:
    ControlField() = default;
    ControlField(Value dependentFields, std::optional<QString> independentField);

    // Reads the dependent-field object from its JSON text or from a map. Entries whose value is
    // not an object are skipped; text that is not a JSON object gives an empty map. The
    // independent field stays absent.
    [[nodiscard]] static ControlField fromString(const Value &textOrMap);

    [[nodiscard]] const Value &dependentFields() const { return m_dependentFields; }
    [[nodiscard]] const std::optional<QString> &independentField() const { return m_independentField; }

    // {"independentField": ..., "dependentFields": "<JSON text of the map>"}
    [[nodiscard]] Value toMapForDb() const;
    // {"controlField": toMapForDb()} as JSON text.
    [[nodiscard]] QString toStringForDb() const;
    [[nodiscard]] QString toString() const { return toStringForDb(); }
    // The text that fromString reads back into the same dependent-field map.
    [[nodiscard]] QString dependentFieldsText() const;

    friend bool operator==(const ControlField &, const ControlField &) = default;

private:
    Value m_dependentFields = Value::object();
    std::optional<QString> m_independentField;
};
