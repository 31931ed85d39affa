#pragma once

#include "core/metadata/config_record_fields.h"

#include <memory>
#include <vector>

// A report is configuration: its header names it and where it is offered; its lines name the menu
// paths ("MENU", by path code) and saved queries ("SAVED_QUERY", by code) whose results make up
// its sections. A header that names a source itself (header_entity_type and _code) is a header
// report: that one source, split into one section per value of its rows' first column.

class ReportHeader : public GenericEntity {
public:
    static constexpr const char *kClassName = "ReportHeader";
    static constexpr const char *kTableName = "report_header";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<QString> reportName;
    std::optional<QString> reportCode;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> headerEntityType; // "MENU" or "SAVED_QUERY"
    std::optional<QString> headerEntityCode;
    std::optional<QString> moduleName;
    std::optional<QString> applicationCode;

    [[nodiscard]] static ReportHeader fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<ReportHeader>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ReportHeader &, const ReportHeader &) = default;
};

class ReportLine : public GenericEntity {
public:
    static constexpr const char *kClassName = "ReportLine";
    static constexpr const char *kTableName = "report_line";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<qint64> reportHeaderId;
    std::optional<QString> lineEntityType; // "MENU" or "SAVED_QUERY"; other kinds are skipped
    std::optional<QString> lineEntityCode;
    std::optional<QString> description;
    std::optional<QString> icon;

    [[nodiscard]] static ReportLine fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<ReportLine>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};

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
};

// The fields of a report definition, in the order stored. Two fields read from equal texts stay
// two members (the set compares by identity), so it is a list of its own objects.
struct ReportSelect {
    static constexpr const char *kTabName = "Report Fields";
    std::vector<std::shared_ptr<ReportField>> fields;

    // {"report_fields": ["<field JSON>", ...]}; empty for a null, empty or unreadable text; a
    // "report_fields" that is not an array throws RecordTypeError.
    [[nodiscard]] static ReportSelect fromString(const std::optional<QString> &text);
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

// Makes the chart and report records known by class name (the core is a static library: a class
// reached only by name would otherwise be dropped by the linker). The app calls this at start.
void registerChartAndReportRecords();
