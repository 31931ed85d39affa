#pragma once

#include "core/form/field_args.h"

#include <QString>

#include <optional>

// The control each input kind gets. The callers have chosen the kind and read the flags; the
// choice here only maps the kind to its control and keeps the rules common to every kind.
enum class FieldControl {
    button,            // ButtonFormField
    toggle,            // SwitchFormField: switchField and checkBox
    select,            // SelectFormField
    searchCondition,   // SearchFormField: searchField
    dateTime,          // DateFormField: date, dateTime and time
    deferredSelect,    // TextFieldWithScanner with a deferred-select controller above it
    text,              // TextFieldWithScanner: every other kind, and no kind at all
};

namespace FieldDispatch {

[[nodiscard]] FieldControl controlFor(std::optional<InputType> inputType);

// A toggle starts on exactly for the texts "true" and "1".
[[nodiscard]] bool switchStartsOn(const std::optional<QString> &eValue);

// The look-up path of a text or deferred-select field: the field's own list-of-values path when
// it has one, else the caller's. A search field always takes the caller's path.
[[nodiscard]] std::optional<QString> textLookUpPath(const FieldArgs &args);

// One line describing the arguments for console logs: names and kinds only. The value is shown
// only while lcFieldValues debug output is on; otherwise "<set>" or null stands for it.
[[nodiscard]] QString viewData(const FieldArgs &args);

} // namespace FieldDispatch
