#include "core/metadata/chart_definition.h"

#include "core/db/generic_entity.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/menu_form_field.h"

#include <cmath>

namespace {

std::string pairKey(const char *prefix, int index)
{
    return std::string(prefix) + std::to_string(index + 1);
}

// The shortest text of a real that keeps a fraction: 12 -> "12.0", 2.5 -> "2.5".
QString realText(double number)
{
    QString text = value::numberText(number);
    if (std::isfinite(number) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Reads the pairs of one "chart_data" object.
void readPairs(ChartData &data, const Value &pairs)
{
    for (int i = 0; i < ChartData::kPairs; ++i) {
        if (const Value *label = value::find(pairs, pairKey("field", i)); label && label->is_string())
            data.fields[i] = QString::fromStdString(label->get<std::string>());
        if (const Value *number = value::find(pairs, pairKey("value", i)); number && number->is_number())
            data.values[i] = number->get<double>();
    }
}

bool isBlank(const Value *v)
{
    return !v || v->is_null() || (v->is_string() && v->get_ref<const std::string &>().empty());
}

} // namespace

ChartData::ChartData(QString label, double value)
{
    fields[0] = std::move(label);
    values[0] = value;
}

ChartData ChartData::fromString(const std::optional<QString> &text)
{
    ChartData data;
    if (!text || text->isEmpty())
        return data;
    const std::optional<Value> parsed = value::parse(*text);
    if (!parsed || !parsed->is_object())
        return data;
    if (const Value *pairs = value::find(*parsed, "chart_data"); pairs && pairs->is_object())
        readPairs(data, *pairs);
    return data;
}

ChartData ChartData::fromValue(const Value &value)
{
    if (value.is_string())
        return fromString(QString::fromStdString(value.get<std::string>()));
    ChartData data;
    if (!value.is_object())
        return data;
    const Value *pairs = value::find(value, "chart_data");
    readPairs(data, pairs && pairs->is_object() ? *pairs : value);
    return data;
}

Value ChartData::toFormMap() const
{
    Value map = Value::object();
    map["tabName"] = tabName.toStdString();
    const Value pairs = toMapForDb();
    for (const auto &entry : pairs.items())
        map[entry.key()] = entry.value();
    return map;
}

Value ChartData::toMapForDb() const
{
    Value map = Value::object();
    for (int i = 0; i < kPairs; ++i)
        map[pairKey("field", i)] = fields[i] ? Value(fields[i]->toStdString()) : Value(nullptr);
    for (int i = 0; i < kPairs; ++i)
        map[pairKey("value", i)] = values[i] ? Value(*values[i]) : Value(nullptr);
    return map;
}

QString ChartData::chartForDb() const
{
    Value wrapped = Value::object();
    wrapped["chart_data"] = toMapForDb();
    // A real stays a real in the text (12.0): nlohmann writes the fraction of a whole double.
    return value::dump(wrapped);
}

std::vector<std::shared_ptr<MenuFormField>> ChartData::getFormFieldsFromChartData(const Value &selectList) const
{
    const bool asSelect = selectList.is_object() && !selectList.empty();
    std::vector<std::shared_ptr<MenuFormField>> out;
    const auto add = [&](const QString &name, std::optional<QString> defaultValue) {
        auto field = std::make_shared<MenuFormField>(name);
        field->label = name;
        field->inputType = asSelect ? InputType::select : InputType::textField;
        field->defaultValue = std::move(defaultValue);
        if (asSelect) {
            field->selectList = std::make_shared<Value>(selectList);
            field->originalSelectList = field->selectList;
        }
        out.push_back(std::move(field));
    };
    for (int i = 0; i < kPairs; ++i)
        add(QStringLiteral("field%1").arg(i + 1), fields[i]);
    for (int i = 0; i < kPairs; ++i)
        add(QStringLiteral("value%1").arg(i + 1), values[i] ? std::optional<QString>(realText(*values[i])) : std::nullopt);
    return out;
}

QString ChartData::toString() const
{
    QStringList entries;
    for (int i = 0; i < kPairs; ++i)
        entries << QStringLiteral("field%1: %2").arg(i + 1).arg(fields[i].value_or(QStringLiteral("null")));
    for (int i = 0; i < kPairs; ++i)
        entries << QStringLiteral("value%1: %2").arg(i + 1).arg(values[i] ? realText(*values[i]) : QStringLiteral("null"));
    entries << QStringLiteral("tabName: ") + tabName;
    return QStringLiteral("ChartData{") + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

ChartDefinition ChartDefinition::fromMap(const Value &map)
{
    ChartDefinition d;
    d.id = CommonUtils::getInt(map.value("id", Value(nullptr)));
    if (!CommonUtils::isNumeric(map.value("id", Value(nullptr))))
        d.id.reset();
    std::optional<QString> defaultQueryCode;
    std::optional<QString> chartTypeText;
    record::readTexts(map, {{"chart_name", &d.chartName},
                            {"chart_code", &d.chartCode},
                            {"icon", &d.icon},
                            {"description", &d.description},
                            {"module_api", &d.moduleApi},
                            {"path_url", &d.pathUrl},
                            {"default_query_code", &defaultQueryCode},
                            {"chart_type", &chartTypeText}});
    if (map.contains("chart_type") || map.contains("chartType"))
        d.chartType = CommonUtils::getChartTypeFromString(chartTypeText.value_or(QString()));
    for (const char *key : {"chart_data", "chartData"}) {
        const Value *data = value::find(map, key);
        if (!data)
            continue;
        if (data->is_null())
            d.chartData.reset();
        else if (data->is_string())
            d.chartData = ChartData::fromString(QString::fromStdString(data->get<std::string>()));
        else if (data->is_object()) {
            // Pairs already read (a form's object map), wrapped or bare.
            ChartData pairs;
            readPairs(pairs, data->contains("chart_data") ? (*data)["chart_data"] : *data);
            d.chartData = pairs;
        } else {
            throw RecordTypeError(std::string("chart_data holds neither chart data nor null: ") + data->dump());
        }
    }
    return d;
}

QString ChartDefinition::toString() const
{
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("null")); };
    return QStringLiteral("ChartDefinition{_id: ") + (id ? QString::number(*id) : QStringLiteral("null")) +
           QStringLiteral(", chartName: ") + text(chartName) + QStringLiteral(", chartType: ") +
           (chartType ? toFullText(*chartType) : QStringLiteral("null")) + QStringLiteral(", icon: ") + text(icon) +
           QStringLiteral(", description: ") + text(description) + QStringLiteral(", chartData: ") +
           (chartData ? chartData->toString() : QStringLiteral("null")) + QStringLiteral(", moduleApi: ") + text(moduleApi) +
           QStringLiteral(", pathUrl: ") + text(pathUrl) + QStringLiteral(", formFields: [], primaryId: ") +
           (id ? QString::number(*id) : QStringLiteral("null")) + QLatin1Char('}');
}

void ChartDefinitionRepository::applyDefaults(Value &row)
{
    if (!row.is_object())
        return;
    if (!isBlank(value::find(row, "chart_type")))
        return;
    if (const Value *code = value::find(row, "chart_code"); code && (code->is_null() || *code == Value("null"))) {
        const Value *name = value::find(row, "chart_name");
        const QString nameText = name && !name->is_null() ? value::toQString(*name) : QStringLiteral("null");
        row["chart_code"] = nameText.toUpper().replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    }
    row["chart_type"] = "HorizontalBar";
}

std::optional<Value> ChartDefinitionRepository::saveEntity(Value row, bool isNewEntity)
{
    applyDefaults(row);
    // The generic save inserts a new row, and a row without a stored id, and updates the others.
    std::optional<Value> saved =
        LocalDataRepository::saveEntityOfClass(QString::fromLatin1(ChartDefinition::kClassName), row, isNewEntity);
    if (saved && saved->contains("error"))
        return std::nullopt;
    return saved;
}

ChartDefinition ChartDefinitionRepository::fromMap(const Value &row)
{
    ChartDefinition d;
    const Value *id = value::find(row, "id");
    if (id && !id->is_null() && !id->is_number_integer())
        throw RecordTypeError("id is not an integer: " + id->dump());
    if (id && id->is_number_integer())
        d.id = id->get<qint64>();
    std::optional<QString> defaultQueryCode;
    std::optional<QString> chartTypeText;
    std::optional<QString> chartDataText;
    for (const auto &[key, target] : std::initializer_list<std::pair<const char *, std::optional<QString> *>>{
             {"chart_name", &d.chartName}, {"chart_code", &d.chartCode}, {"icon", &d.icon},
             {"description", &d.description}, {"module_api", &d.moduleApi}, {"path_url", &d.pathUrl},
             {"default_query_code", &defaultQueryCode}, {"chart_type", &chartTypeText}, {"chart_data", &chartDataText}}) {
        if (const Value *v = value::find(row, key))
            *target = record::textOrNull(*v, key);
    }
    d.chartType = CommonUtils::getChartTypeFromString(chartTypeText.value_or(QString()));
    d.chartData = ChartData::fromString(chartDataText);
    return d;
}

std::vector<ChartDefinition> ChartDefinitionRepository::all()
{
    std::vector<ChartDefinition> out;
    for (const Value &row : LocalDataRepository::runSQL(QStringLiteral("SELECT * FROM chart_definition ORDER BY id"))) {
        try {
            out.push_back(fromMap(row));
        } catch (const std::exception &) {
            // A row another writer left in the wrong shape is skipped; the rest still list.
        }
    }
    return out;
}
