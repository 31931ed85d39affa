#include "core/net/search_paging.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/session/settings_state.h"

#include <limits>

namespace SearchPaging {

int pageSizeFor(const QString &typed)
{
    if (StringExtension::isNotNull(typed) && CommonUtils::isNumeric(typed)) {
        if (const auto n = CommonUtils::getInt(typed); n && *n > 0 && *n <= std::numeric_limits<int>::max())
            return static_cast<int>(*n);
    }
    return SettingsState::instance().perPage;
}

QString offsetMarker(std::optional<EntityType> kind)
{
    const backend::Profile &profile = backend::profile(kind);
    const QString name = QString::fromLatin1(profile.offsetParameter).trimmed();
    return profile.pageSizeInQueryText ? QLatin1Char('+') + name + QLatin1Char('+')
                                       : QLatin1Char('&') + name + QLatin1Char('=');
}

QString pageAddress(std::optional<EntityType> kind, const QString &address, int limit, int offset)
{
    const backend::Profile &profile = backend::profile(kind);
    const QString marker = offsetMarker(kind);
    const qsizetype at = address.indexOf(marker);
    const QString base = at < 0 ? address : address.left(at);
    if (profile.positionFromOne)
        return base + marker + QString::number(qMax(offset, 0) + 1) + QLatin1Char('+') +
               QString::fromLatin1(profile.pageSizeParameter).trimmed() + QLatin1Char('+') + QString::number(limit);
    return base + marker + QString::number(qMax(offset, 0));
}

std::optional<int> offsetInAddress(std::optional<EntityType> kind, const QString &address)
{
    const QString marker = offsetMarker(kind);
    const qsizetype at = address.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + marker.size();
    qsizetype digits = end;
    while (digits < address.size() && address.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const int number = address.mid(end, digits - end).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return backend::profile(kind).positionFromOne ? qMax(number - 1, 0) : number;
}

} // namespace SearchPaging
