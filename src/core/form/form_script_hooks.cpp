#include "core/form/form_script_hooks.h"

#include "core/document/form_header.h"
#include "core/form/child_form_entries.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/menu_path.h"
#include "core/rules/js_device_config.h"

#include <utility>

namespace FormScriptHooks {
namespace {

Runner &installedRunner()
{
    static Runner runner;
    return runner;
}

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
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    ChildFormEntries::letGoOfRows(document); // the rows are replaced
    (*document.formData)["items"] = std::move(lines);
}

} // namespace

Runner setRunner(Runner runner)
{
    return std::exchange(installedRunner(), std::move(runner));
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
    const QString dataText = value::dump(document->toMapForJs());
    Value answer(nullptr);
    if (const Runner &runner = installedRunner()) {
        answer = runner(dataText, *script, toValue(callPoint));
    } else {
        auto running = JsClient().runAsync(dataText, *script, toValue(callPoint));
        answer = co_await std::move(running);
    }
    if (callPoint == JsCallPoint::beforeGet && answer.is_object())
        takeBackLines(answer, *document);
}

} // namespace FormScriptHooks
