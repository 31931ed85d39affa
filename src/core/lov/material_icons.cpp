#include "core/lov/material_icons.h"

#include <unordered_set>

namespace MaterialIcons {

Value iconNameLov()
{
    static const char *const styles[] = {"", "_outlined", "_rounded", "_sharp"};
    Value list = Value::object();
    // Appended, not set by key: setting each of ~8,000 names looked for it among those before
    // (an ordered object), 70 ms on the window's thread. Some font names already end in a style
    // word, so a form may come twice; the first stands, where setting by key kept it.
    auto &members = list.get_ref<Value::object_t &>();
    members.reserve(size_t(baseNames().size()) * std::size(styles));
    std::unordered_set<std::string> made;
    for (const QString &name : baseNames()) {
        const std::string base = name.toStdString();
        for (const char *style : styles) {
            std::string full = base + style;
            if (made.insert(full).second)
                members.emplace_back(full, std::move(full));
        }
    }
    return list;
}

} // namespace MaterialIcons
