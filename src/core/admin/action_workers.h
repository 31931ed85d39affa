#pragma once

#include "core/form/field_args.h"

#include <QString>

// The work behind the App Actions catalogue's fixed entries, found by the entry's label when its
// button is pressed. The tools sit beside (or above) the actions, so each installs its workers at
// start, from the composition root; an entry whose worker is not installed says it is not
// available instead of running anything.
namespace ActionWorkers {
// Installs the worker of the entry `label` (an empty worker removes it); answers the previous one.
FieldButtonAction install(const QString &label, FieldButtonAction worker);
// The worker of `label`; empty when none is installed.
[[nodiscard]] FieldButtonAction find(const QString &label);
} // namespace ActionWorkers
