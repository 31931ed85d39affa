#include "core/foundation/enum_text.h"

namespace enum_text::detail {

QStringList splitNames(const char *list)
{
    QStringList names;
    for (QString name : QString::fromLatin1(list).split(QLatin1Char(','))) {
        name = name.trimmed();
        if (name.endsWith(QLatin1Char('_')))
            name.chop(1);
        names.append(name);
    }
    return names;
}

} // namespace enum_text::detail
