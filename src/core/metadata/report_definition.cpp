#include "core/metadata/report_definition.h"

#include "core/db/generic_entity.h"
#include "core/foundation/common_utils_values.h"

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

Value textOrNull(const std::optional<QString> &text)
{
    return text ? Value(text->toStdString()) : Value(nullptr);
}

} // namespace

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

QString ReportField::toJsonText() const
{
    Value inner = Value::object();
    inner["fieldName"] = textOrNull(fieldName);
    inner["description"] = textOrNull(description);
    inner["reportFieldFunction"] =
        reportFieldFunction ? Value(kFunctionNames.at(qsizetype(*reportFieldFunction)).toStdString()) : Value(nullptr);
    return value::dump(Value{{"report_field", std::move(inner)}});
}

Value ReportSelect::toStoredValue() const
{
    Value list = Value::array();
    for (const std::shared_ptr<ReportField> &field : fields)
        list.push_back(field ? field->toJsonText().toStdString() : std::string());
    return Value{{"report_fields", std::move(list)}};
}
