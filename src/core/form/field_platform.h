#pragma once

#include <optional>

// What the device offers the field controls: the camera scan exists on phones only.
namespace Platform {

// True on Android and iOS builds; false on desktops, unless a test says otherwise.
[[nodiscard]] bool isMobile();
// Tests only: absent restores the build's own answer.
void setMobileOverride(std::optional<bool> mobile);

} // namespace Platform
