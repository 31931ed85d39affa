#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"

#include <benchmark/benchmark.h>

namespace {

// Field names as generation sees them: camel-case JSON keys, snake-case columns and paths.
QStringList sampleFieldNames(int count)
{
    const QStringList stems = {QStringLiteral("inventoryItemId"), QStringLiteral("ORGANIZATION_CODE"),
                               QStringLiteral("purchaseOrders/lines"), QStringLiteral("ship-to-location"),
                               QStringLiteral("lastUpdateDate"), QStringLiteral("line2Amount")};
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(stems.at(i % stems.size()) + QString::number(i));
    return names;
}

// Labels of every field of a generated entity (menu paths and form fields store these).
void BM_CapitalWordsLabels(benchmark::State &state)
{
    const QStringList names = sampleFieldNames(int(state.range(0)));
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(foundation::getCapitalWords(name));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_CapitalWordsLabels)->Arg(1000);

// Reading every column of a row map under its loosely spelled key, as record readers do.
void BM_CaseInsensitiveKeyLookup(benchmark::State &state)
{
    const QStringList names = sampleFieldNames(60);
    Value row = Value::object();
    for (const QString &name : names)
        row[toStd(StringExtension::snakeToCamelCase(StringExtension::camelToSnake(name)).value_or(name))] = 1;
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(CommonUtils::getCaseInsensitiveKeyValue(row, StringExtension::camelToSnake(name)));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_CaseInsensitiveKeyLookup);

} // namespace
