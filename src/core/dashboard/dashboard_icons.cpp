/*
 * Strips the style ending from configured icon names and looks up what is left in the icon set.
 */
#include "core/dashboard/dashboard_icons.h"

#include "core/lov/material_icons.h"

#include <algorithm>

namespace DashboardIcons {

QString drawable(const QString &name)
{
    QString base = name;
    for (const char *ending : {"_outlined", "_rounded", "_sharp"}) {
        if (base.endsWith(QLatin1String(ending))) {
            base.chop(int(qstrlen(ending)));
            // One ending at most comes off: "home_sharp_rounded" becomes "home_sharp".
            break;
        }
    }
    return base;
}

bool isKnown(const QString &name)
{
    const QString base = drawable(name);
    const QStringList &names = MaterialIcons::baseNames();
    // The binary search needs baseNames() sorted; a bare "_sharp" leaves an empty base and is
    // unknown.
    return !base.isEmpty() && std::binary_search(names.begin(), names.end(), base);
}

QString iconOr(const std::optional<QString> &name, const QString &fallback)
{
    if (name && isKnown(*name))
        return *name;
    return fallback;
}

} // namespace DashboardIcons
