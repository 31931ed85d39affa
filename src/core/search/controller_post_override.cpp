/*
 * Checks the document, then runs a FormOverrideController in a coroutine and hands back the lines
 * it gathered.
 */
#include "core/search/controller_post_override.h"

#include "core/form/form_header_service_interface.h"
#include "core/rules/form_override_controller.h"

#include <stdexcept>

namespace {

// The parameters are taken by value so that the coroutine frame owns them while the override is
// suspended.
QCoro::Task<std::optional<std::vector<Value>>> runController(std::shared_ptr<FormHeader> document, Value selection,
                                                             std::shared_ptr<EntityDefinition> source,
                                                             std::optional<Value> mappedRowData)
{
    // The controller lives in this frame for as long as its override runs.
    FormOverrideController controller(std::move(document), std::move(selection), std::move(source),
                                      std::move(mappedRowData));
    co_await controller.override();
    // The lines are read only after the override has finished, and copied because the controller
    // ends with this frame.
    std::optional<std::vector<Value>> lines = controller.lines;
    co_return lines;
}

} // namespace

QCoro::Task<std::optional<std::vector<Value>>> ControllerPostOverride::override(
    std::shared_ptr<FormHeader> document, std::optional<Value> mappedRowData, Value selection,
    std::shared_ptr<EntityDefinition> sourceDefinition)
{
    // This method is no coroutine itself, so a missing document throws at the call and not when
    // the task is awaited.
    if (!document)
        throw std::invalid_argument("a post override needs the new document");
    return runController(std::move(document), std::move(selection), std::move(sourceDefinition),
                         std::move(mappedRowData));
}
