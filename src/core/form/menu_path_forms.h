#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>

// The menu_path forms open on screen, kept in step with edits of their paths' field lists.
namespace MenuPathForms {

// Removes the form field named by the row's "name" from the stored entity definitions of the
// menu paths open in menu_path forms, and from those forms' values. Answers true. Throws
// RecordTypeError for an open menu_path form without an integer id.
[[nodiscard]] QCoro::Task<bool> deleteFieldsFromEntityDefinition(Value formFieldRow);

} // namespace MenuPathForms
