/*
 * Compares the size as a 64-bit number before narrowing it to int: 20000 gives 10000, 0 gives no
 * size.
 */
#include "core/session/page_size.h"

#include <algorithm>

namespace PageSize {

std::optional<int> bounded(qint64 asked)
{
    if (asked < 1)
        return std::nullopt;
    return static_cast<int>(std::min<qint64>(asked, kMax));
}

QString cutNotice(qint64 asked)
{
    return QStringLiteral("A page holds at most %1 rows: the page size %2 was cut to %1.").arg(kMax).arg(asked);
}

} // namespace PageSize
