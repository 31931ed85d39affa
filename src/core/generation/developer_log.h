#pragma once

#include <QString>

#include <functional>

// Where the developer tools write the lines they report (lists of addresses, tables to create or
// drop, keys found). Empty: the lines go to the "pontum.generation.developer" log category,
// whose info output release builds keep.
using DeveloperLogSink = std::function<void(const QString &line)>;

namespace DeveloperLog {
// Hands the line to `sink`, or to the log category when the sink is empty.
void write(const DeveloperLogSink &sink, const QString &line);
} // namespace DeveloperLog
