#pragma once

#include "core/foundation/value.h"

#include <QStringList>

// The keys of a JSON object in their stored order (empty for anything else).
inline QStringList keysOf(const Value &map)
{
    QStringList keys;
    if (!map.is_object())
        return keys;
    for (const auto &[key, v] : map.items())
        keys << QString::fromStdString(key);
    return keys;
}
