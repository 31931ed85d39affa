#include "core/reports/report_records.h"

#include "core/db/record_registry.h"
#include "core/foundation/common_utils_values.h"
#include "core/reports/chart_records.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(ReportHeader)
PONTUM_REGISTER_RECORD(ReportLine)

namespace {

const QStringList kFunctionNames{QStringLiteral("none"), QStringLiteral("sum"), QStringLiteral("count"),
                                 QStringLiteral("average"), QStringLiteral("minimum"), QStringLiteral("maximum")};

std::optional<QString> jsonText(const Value &object, const char *key)
{
    const Value *v = value::find(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        throw RecordTypeError(std::string(key) + " is not a text: " + v->dump());
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> numericInt(const Value &map, const char *key)
{
    const Value *v = value::find(map, key);
    if (!v || !CommonUtils::isNumeric(*v))
        return std::nullopt;
    return CommonUtils::getInt(*v);
}

} // namespace

ReportHeader ReportHeader::fromMap(const Value &map) { return build<ReportHeader>(map); }
Value ReportHeader::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<ReportHeader>> &ReportHeader::fields()
{
    using R = ReportHeader;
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

ReportField ReportField::fromString(const Value &v)
{
    ReportField field;
    if (!v.is_string() || v.get_ref<const std::string &>().empty())
        return field;
    const std::optional<Value> parsed = value::parse(QString::fromStdString(v.get<std::string>()));
    if (!parsed)
        return field;
    const Value *inner = value::find(*parsed, "report_field");
    if (!inner || !inner->is_object())
        return field;
    field.fieldName = jsonText(*inner, "fieldName");
    field.description = jsonText(*inner, "description");
    if (const std::optional<QString> function = jsonText(*inner, "reportFieldFunction")) {
        const qsizetype index = kFunctionNames.indexOf(*function);
        if (index < 0)
            throw RecordTypeError("reportFieldFunction names no function: " + function->toStdString());
        field.reportFieldFunction = static_cast<ReportFieldFunction>(index);
    }
    return field;
}

ReportSelect ReportSelect::fromString(const std::optional<QString> &text)
{
    ReportSelect select;
    if (!text || text->isEmpty())
        return select;
    const std::optional<Value> parsed = value::parse(*text);
    if (!parsed)
        return select;
    const Value *list = value::find(*parsed, "report_fields");
    if (!list || list->is_null())
        return select;
    if (!list->is_array())
        throw RecordTypeError("report_fields is not a list: " + list->dump());
    for (const Value &element : *list)
        select.fields.push_back(std::make_shared<ReportField>(ReportField::fromString(element)));
    return select;
}

ReportDefinition ReportDefinition::fromMap(const Value &map)
{
    ReportDefinition d;
    d.sequence = numericInt(map, "sequence").value_or(10);
    d.id = numericInt(map, "id");
    std::optional<QString> fieldsText;
    bool fieldsGiven = false;
    record::readTexts(map, {{"report_name", &d.reportName},
                            {"report_code", &d.reportCode},
                            {"icon", &d.icon},
                            {"description", &d.description},
                            {"report_sources", &d.reportSources},
                            {"report_clauses", &d.reportClauses}});
    for (const char *key : {"report_fields", "reportFields"}) {
        if (const Value *v = value::find(map, key)) {
            if (!v->is_null() && !v->is_string())
                throw RecordTypeError(std::string(key) + " holds no report fields: " + v->dump());
            fieldsGiven = true;
            fieldsText = v->is_string() ? std::optional<QString>(QString::fromStdString(v->get<std::string>())) : std::nullopt;
        }
    }
    if (fieldsGiven && fieldsText)
        d.reportFields = ReportSelect::fromString(fieldsText);
    return d;
}

QString ReportDefinition::toString() const
{
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("null")); };
    return QStringLiteral("ReportDefinition{id: ") + (id ? QString::number(*id) : QStringLiteral("null")) +
           QStringLiteral(", reportName: ") + text(reportName) + QStringLiteral(", reportCode: ") + text(reportCode) +
           QStringLiteral(", sequence: ") + QString::number(sequence) + QStringLiteral(", icon: ") + text(icon) +
           QStringLiteral(", description: ") + text(description) + QStringLiteral(", reportFields: ") +
           (reportFields ? QStringLiteral("%1 fields").arg(reportFields->fields.size()) : QStringLiteral("null")) +
           QStringLiteral(", reportSources: ") + text(reportSources) + QStringLiteral(", reportClauses: ") +
           text(reportClauses) + QLatin1Char('}');
}

void registerChartAndReportRecords()
{
    RecordRegistry::ensure<ChartHeader>();
    RecordRegistry::ensure<ChartField>();
    RecordRegistry::ensure<ReportHeader>();
    RecordRegistry::ensure<ReportLine>();
}
