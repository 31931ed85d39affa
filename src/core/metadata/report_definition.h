#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A report definition is a named report with a set of report fields and texts for its sources and
// clauses, kept in "report_definition" and edited through the local forms. The form's object map
// and the record read the stored report fields through the one reader below.

// What a report field does with its column; stored under "reportFieldFunction" by its name.
enum class ReportFieldFunction { none, sum, count, average, minimum, maximum };

// One field of a report definition, stored as a JSON text {"report_field": {...}}.
struct ReportField {
    std::optional<QString> fieldName;
    std::optional<QString> description;
    std::optional<ReportFieldFunction> reportFieldFunction;

    // A null, empty, non-text or unreadable value gives a field with every member empty; a
    // member of the wrong kind throws RecordTypeError.
    [[nodiscard]] static ReportField fromString(const Value &value);
    // {"report_field": {"fieldName": .., "description": .., "reportFieldFunction": ..}} as text.
    [[nodiscard]] QString toJsonText() const;
};

// The fields of a report definition, in the order stored. Two fields read from equal texts stay
// two members (the set compares by identity), so it is a list of its own objects.
struct ReportSelect {
    static constexpr const char *kTabName = "Report Fields";
    std::vector<std::shared_ptr<ReportField>> fields;

    // {"report_fields": ["<field JSON>", ...]}; empty for a null, empty or unreadable text; a
    // "report_fields" that is not an array throws RecordTypeError.
    [[nodiscard]] static ReportSelect fromString(const std::optional<QString> &text);
    // The stored form read back: {"report_fields": ["<field JSON>", ...]}, each field as it reads.
    [[nodiscard]] Value toStoredValue() const;
};

// A report description kept in "report_definition"; stored and edited, never run.
class ReportDefinition {
public:
    static constexpr const char *kClassName = "ReportDefinition";
    static constexpr const char *kTableName = "report_definition";

    std::optional<qint64> id;
    std::optional<QString> reportName;
    std::optional<QString> reportCode;
    qint64 sequence = 10;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<ReportSelect> reportFields;
    std::optional<QString> reportSources;
    std::optional<QString> reportClauses;

    // "report_fields" may be the stored text or null; any other kind throws RecordTypeError.
    [[nodiscard]] static ReportDefinition fromMap(const Value &map);
    [[nodiscard]] QString toString() const;
};

