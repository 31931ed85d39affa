#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>
#include <stdexcept>

// The administrator's bulk changes to the stored form fields of one application: switch a flag on
// (read-only, hidden, required, ...) or turn fields into deferred selects, for every field whose
// name meets a condition, path by path. Values are bound throughout; nothing typed into the action
// forms reaches a statement's text.
//
// A run refuses missing input before it reads anything: without an application code, a field name
// (an empty name would meet StartsWith, EndsWith and Contains for every field of the application)
// or, for deferred selects, the select path's code and field name.
class BulkFieldAttributes {
public:
    // What a run did.
    struct Outcome {
        int paths = 0;   // menu paths with at least one matching field
        int fields = 0;  // matching fields stored
    };

    // Input the run cannot do without; its text names what is missing.
    class MissingInput : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    // Whether a field's name meets the condition on `text` (letter case counts): Equal,
    // StartsWith, EndsWith and Contains compare; every other condition never holds.
    [[nodiscard]] static bool nameMatches(const QString &name, const QString &text, SelectCriteriaType condition);

    // Switches the flag of `value` on for the matching fields of the application's paths (only the
    // path at `pathUrl` when one is given). Values other than the seven "make" actions set nothing.
    // Throws MissingInput, or std::runtime_error when the paths cannot be read or a field cannot be
    // stored (the other fields are stored all the same).
    static Outcome updateFieldAttributes(const QString &applicationCode, EntityFormFieldActionValue value,
                                         const QString &fieldName, const std::optional<QString> &pathUrl,
                                         SelectCriteriaType condition);

    // Makes the matching fields of every path of the application read-only deferred selects over
    // `lovHrefPath`, picking `selectPathCode` by `selectPathCodeFieldName` (shown as its label),
    // without other field mappings. Throws like updateFieldAttributes.
    static Outcome createHrefSelectForFields(const QString &applicationCode, const QString &fieldName,
                                             const std::optional<QString> &lovHrefPath, SelectCriteriaType condition,
                                             const QString &selectPathCode,
                                             const std::optional<QString> &selectPathCodeFieldLabel,
                                             const QString &selectPathCodeFieldName);
};
