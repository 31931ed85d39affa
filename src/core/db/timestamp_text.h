#pragma once

#include <QString>

#include <string>

// The local wall-clock time as stored in tracking columns and version rows:
// "2024-03-05 14:07:09.123", with three more digits when the microseconds are not zero
// ("2024-03-05 14:07:09.123456").
[[nodiscard]] QString localTimestampText();
// The same text for a row value.
[[nodiscard]] std::string localTimestampString();
