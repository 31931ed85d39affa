#pragma once

#include "core/metadata/config_record_fields.h"
#include "core/metadata/report_definition.h"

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

// Makes the chart and report records known by class name (the core is a static library: a class
// reached only by name would otherwise be dropped by the linker). The app calls this at start.
void registerChartAndReportRecords();
