#pragma once


// What the device offers the field controls: the camera scan exists on phones only.
namespace Platform {

// Whether the device is a phone: by default the build's answer (true on Android and iOS builds,
// false on desktops). Another check can be installed (a desktop run showing the phone's controls).
using MobileCheck = bool (*)();

[[nodiscard]] bool isMobile();
// Installs the check; answers the one it replaced.
MobileCheck setMobileCheck(MobileCheck check);

} // namespace Platform
