// A typical menu-path hook (read `data`, set three fields, hand the lines back) as the hooks run:
// a fresh runtime and context on a worker thread per call. Against it, a fresh runtime and
// context with an empty evaluation on the calling thread: the difference is what the rest of the
// hook machinery (the worker, JSON.parse of the document, the script, the answer as JSON data)
// costs per call.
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

void BM_JsFreshContextEmptyEval(benchmark::State &state)
{
    for (auto _ : state) {
        JSRuntime *rt = JS_NewRuntime();
        JSContext *ctx = JS_NewContext(rt);
        JSValue result = JS_Eval(ctx, "", 0, "<empty>", JS_EVAL_TYPE_GLOBAL);
        JS_FreeValue(ctx, result);
        JS_FreeContext(ctx);
        JS_FreeRuntime(rt);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JsFreshContextEmptyEval)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace
