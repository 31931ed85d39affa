#include "core/lov/material_icons.h"

namespace MaterialIcons {

Value iconNameLov()
{
    static const char *const styles[] = {"", "_outlined", "_rounded", "_sharp"};
    // Some font names already end in a style word, so a form may come twice: it is listed once.
    Value list = Value::object();
    value::MemberSetter members(list);
    for (const QString &name : baseNames()) {
        const std::string base = name.toStdString();
        for (const char *style : styles) {
            const std::string full = base + style;
            members.set(full, full);
        }
    }
    return list;
}

} // namespace MaterialIcons
