#pragma once

#include "core/generation/generation_tables.h"

// The raw parts of the business systems' list-of-values table: the served field name of every
// row, in order, and the rows whose other columns are known (by their 1-based place). The rows
// the table answers (generation_tables::businessLovRows) derive the columns of the others.
namespace generation_tables {

[[nodiscard]] const QStringList &businessLovNames();
[[nodiscard]] const std::vector<std::pair<int, LovRow>> &businessLovKnownRows();

} // namespace generation_tables
