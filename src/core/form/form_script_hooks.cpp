/*
 * Runs the script a menu path carries for one stage of a document's life and, for one stage, takes
 * the answer back into the document. A run picks the script by call point, dumps the document to
 * JSON text and hands both to the runner in a shared slot, then waits for the answer. The slot
 * starts out with the JavaScript engine, and setRunner swaps it for the whole process, so a
 * replacement affects each later run.
 */
#include "core/form/form_script_hooks.h"

#include "core/document/form_header.h"
#include "core/form/child_form_entries.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/menu_path.h"
#include "core/rules/js_device_config.h"

#include <utility>

namespace FormScriptHooks {
namespace {

QCoro::Task<Value> runInTheEngine(QString dataText, QString script, QString hookName)
{
    auto running = JsClient().runAsync(dataText, script, hookName);
    co_return co_await std::move(running);
}

ServiceSlot<Runner> g_runner("runner of the menu paths' script hooks", &runInTheEngine);

// An answer without "formData" leaves the document as it is. Once "formData" is there the lines
// are replaced, even by an empty list. Elements that are not maps are dropped: [{"a":1}, 5] leaves
// the one line {"a":1}.
void takeBackLines(const Value &answer, FormHeader &document)
{
    const Value *formData = value::find(answer, "formData");
    if (!formData)
        return;
    Value lines = Value::array();
    if (const Value *items = value::find(*formData, "items"); items && items->is_array()) {
        for (const Value &element : *items) {
            if (element.is_object())
                lines.push_back(element);
        }
    }
    // The "items" key below can only be set on an object, so missing data or data of another type
    // gives way to an empty object first.
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    ChildFormEntries::letGoOfRows(document); // the rows are replaced
    (*document.formData)["items"] = std::move(lines);
}

} // namespace

Runner setRunner(Runner runner)
{
    // An empty std::function would throw when called, so the engine goes into the slot in its
    // place.
    return g_runner.set(runner ? std::move(runner) : Runner(&runInTheEngine));
}

std::optional<QString> hookText(const MenuPath &menuPath, JsCallPoint callPoint)
{
    std::optional<QString> text;
    switch (callPoint) {
    case JsCallPoint::beforeGet:
        text = menuPath.beforeGet;
        break;
    case JsCallPoint::afterGet:
        text = menuPath.afterGet;
        break;
    case JsCallPoint::beforePost:
        text = menuPath.beforePost;
        break;
    case JsCallPoint::afterPost:
        text = menuPath.afterPost;
        break;
    case JsCallPoint::beforePatch:
        text = menuPath.beforePatch;
        break;
    case JsCallPoint::afterPatch:
        text = menuPath.afterPatch;
        break;
    case JsCallPoint::beforeDelete:
        text = menuPath.beforeDelete;
        break;
    case JsCallPoint::afterDelete:
        text = menuPath.afterDelete;
        break;
    }
    // A text that fails isNotNull counts as no hook, which spares runJavaScriptsAsync the dump and
    // the run.
    if (!text || !StringExtension::isNotNull(*text))
        return std::nullopt;
    return text;
}

QCoro::Task<void> runJavaScriptsAsync(JsCallPoint callPoint, std::shared_ptr<FormHeader> document)
{
    if (!document || !document->menuPath)
        co_return;
    const std::optional<QString> script = hookText(*document->menuPath, callPoint);
    if (!script)
        co_return;
    // The script works on a text copy made before the wait, so nothing it does to its data reaches
    // the document except through the answer.
    const QString dataText = value::dump(document->toMapForJs());
    auto running = g_runner.require()(dataText, *script, toValue(callPoint));
    const Value answer = co_await std::move(running);
    if (callPoint == JsCallPoint::beforeGet && answer.is_object())
        takeBackLines(answer, *document);
}

} // namespace FormScriptHooks
