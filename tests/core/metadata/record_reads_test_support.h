#pragma once

#include "core/foundation/value.h"
#include "support/value_keys.h"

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
