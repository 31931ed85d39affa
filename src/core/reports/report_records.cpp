/*
 * Ties the report header and report line records to their table rows. Each type has one list that
 * pairs a column name and a property name with a member; toMapFromEntity hands that list to
 * writeRow, while fromMap goes through build. Lists and metadata are built on the first call and
 * shared from then on. The registration at the end covers the chart records as well.
 */
#include "core/reports/report_records.h"

#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"
#include "core/reports/chart_records.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(ReportHeader)
PONTUM_REGISTER_RECORD(ReportLine)

ReportHeader ReportHeader::fromMap(const Value &map) { return build<ReportHeader>(map); }
Value ReportHeader::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<ReportHeader>> &ReportHeader::fields()
{
    using R = ReportHeader;
    // Built once, on the first call, and alive until the program ends, so callers may keep the
    // returned reference. A member without an entry here is not written by toMapFromEntity.
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("report_name", "reportName", &R::reportName),
        textField("report_code", "reportCode", &R::reportCode),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
        textField("header_entity_type", "headerEntityType", &R::headerEntityType),
        textField("header_entity_code", "headerEntityCode", &R::headerEntityCode),
        textField("module_name", "moduleName", &R::moduleName),
        textField("application_code", "applicationCode", &R::applicationCode),
    };
    return list;
}

const RecordMetadata &ReportHeader::metadata()
{
    static const RecordMetadata meta = metadataOf<ReportHeader>(
        {QStringLiteral("id"), QStringLiteral("report_name"), QStringLiteral("report_code")});
    return meta;
}

ReportLine ReportLine::fromMap(const Value &map) { return build<ReportLine>(map); }
Value ReportLine::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<ReportLine>> &ReportLine::fields()
{
    using R = ReportLine;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        intField("report_header_id", "reportHeaderId", &R::reportHeaderId),
        textField("line_entity_type", "lineEntityType", &R::lineEntityType),
        textField("line_entity_code", "lineEntityCode", &R::lineEntityCode),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
    };
    return list;
}

const RecordMetadata &ReportLine::metadata()
{
    static const RecordMetadata meta = metadataOf<ReportLine>(
        {QStringLiteral("id"), QStringLiteral("report_header_id"), QStringLiteral("line_entity_type"),
         QStringLiteral("line_entity_code")},
        {}, {QStringLiteral("line_entity_code")});
    return meta;
}

void registerChartAndReportRecords()
{
    // A record type that is reached only by its class name needs its own line here, besides its
    // registration macro.
    RecordRegistry::ensure<ChartHeader>();
    RecordRegistry::ensure<ChartField>();
    RecordRegistry::ensure<ReportHeader>();
    RecordRegistry::ensure<ReportLine>();
}
