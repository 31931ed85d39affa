#pragma once

#include "core/foundation/value.h"

class FormHeader;

// What a save of a document would still have to take: for the document and every line and child
// form below it, the changed values that are not an address-keyed send, and the texts of fields
// marked changed that differ from what the record holds (and from the default the form filled
// in). Empty when nothing is pending.
namespace FormPendingEdits {

[[nodiscard]] Value of(const FormHeader &document);

} // namespace FormPendingEdits
