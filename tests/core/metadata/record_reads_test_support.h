#pragma once

#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// JSON written in a test; a typo in it fails the test instead of reading as an empty value.
inline Value parsed(const QString &text)
{
    const auto v = value::parse(text);
    if (!v)
        throw std::runtime_error("test JSON does not parse");
    return *v;
}
inline Value parsed(const char *text) { return parsed(QString::fromUtf8(text)); }

// The keys of a map in their stored order.
inline QStringList keysOf(const Value &map)
{
    QStringList keys;
    for (const auto &[key, v] : map.items())
        keys << QString::fromStdString(key);
    return keys;
}
