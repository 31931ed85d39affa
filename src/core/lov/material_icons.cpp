#include "core/lov/material_icons.h"

namespace MaterialIcons {

Value iconNameLov()
{
    static const char *const styles[] = {"", "_outlined", "_rounded", "_sharp"};
    Value list = Value::object();
    for (const QString &name : baseNames()) {
        const std::string base = name.toStdString();
        for (const char *style : styles) {
            const std::string full = base + style;
            list[full] = full;
        }
    }
    return list;
}

} // namespace MaterialIcons
