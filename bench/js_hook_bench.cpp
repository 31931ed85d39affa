// A typical menu-path hook (read `data`, set three fields, hand the lines back) run on the one
// shared runtime, against an empty evaluation on the same runtime: the difference is what the
// hook machinery (JSON.parse of the document, the script, the answer as JSON data) costs per call.
#include "core/foundation/value.h"
#include "core/rules/js_device_config.h"

extern "C" {
#include <quickjs.h>
}

#include <benchmark/benchmark.h>

namespace {

QString documentText()
{
    Value items = Value::array();
    for (int i = 0; i < 5; ++i)
        items.push_back({{"ItemNumber", "AS" + std::to_string(1000 + i)}, {"Quantity", i + 1}, {"UnitPrice", 12.5}});
    const Value document = {{"entityPath", "purchaseOrders"},
                            {"name", "Purchase Orders"},
                            {"formViewMode", "FormViewMode.update"},
                            {"formData", {{"OrderNumber", "PO-1001"}, {"Supplier", "Acme"}, {"items", items}}}};
    return value::dump(document);
}

const QString kHook = QStringLiteral(
    "var f = data.formData;"
    "f.Status = 'CHECKED';"
    "f.LineCount = f.items.length;"
    "f.Total = f.items.reduce(function (s, l) { return s + l.Quantity * l.UnitPrice; }, 0);"
    "({formData: f})");

void BM_JsHookTypical(benchmark::State &state)
{
    JsDeviceConfig &js = createJsBase();
    const QString data = documentText();
    for (auto _ : state)
        benchmark::DoNotOptimize(js.run(data, kHook, QStringLiteral("bench")));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JsHookTypical)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_JsEmptyEval(benchmark::State &state)
{
    auto *ctx = static_cast<JSContext *>(createJsBase().context());
    for (auto _ : state) {
        JSValue result = JS_Eval(ctx, "", 0, "<empty>", JS_EVAL_TYPE_GLOBAL);
        JS_FreeValue(ctx, result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JsEmptyEval)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace
