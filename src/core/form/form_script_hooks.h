#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FormHeader;
class MenuPath;

// The JavaScript hooks a menu path may carry for each stage of a document's life.
namespace FormScriptHooks {

// Runs a hook while the event loop goes on: the document's data as JSON text, the hook's script
// and a name for the log; answers the script's value.
using Runner = std::function<QCoro::Task<Value>(QString dataText, QString script, QString hookName)>;

// Installs the runner (tests record the runs); an empty one restores the application's JavaScript
// engine, which runs the hook on a thread of its own. Answers the previous one.
Runner setRunner(Runner runner);

// The menu path's script for the call point, when it passes StringExtension::isNotNull.
[[nodiscard]] std::optional<QString> hookText(const MenuPath &menuPath, JsCallPoint callPoint);

// Runs the document's hook for the call point, when its menu path has one, while the event loop
// goes on: the window answers while the hook runs on its own thread. Only the beforeGet answer is
// taken back: the maps among its "formData"."items" become the document's lines ("items" in
// formData), an empty list when "items" is no list; other answers change nothing. The frame
// holds the document until the answer is taken back.
QCoro::Task<void> runJavaScriptsAsync(JsCallPoint callPoint, std::shared_ptr<FormHeader> document);

} // namespace FormScriptHooks
