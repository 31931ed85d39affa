#pragma once

#include <QString>

#include <optional>

// The one bound of a page size, whichever road the size comes by (the search form's field, the
// settings file, a stored query): a larger size would have a back end or the device's database
// read an unbounded page.
namespace PageSize {

inline constexpr int kMax = 10000;

// A size asked for, within 1 to kMax: absent below 1; above the bound, the bound.
[[nodiscard]] std::optional<int> bounded(qint64 asked);
// What the user is told when a larger size was cut to the bound.
[[nodiscard]] QString cutNotice(qint64 asked);

} // namespace PageSize
