#pragma once

#include "core/foundation/value.h"

#include <QStringList>

// Names of the icon set the app draws with (the Material icon font), as offered to icon fields.
namespace MaterialIcons {

// Every icon name of the font, sorted; built from the font package's name table at build time.
[[nodiscard]] const QStringList &baseNames();

// The list of values of icon fields: each name in its plain, outlined, rounded and sharp forms,
// each mapped to itself ("abc", "abc_outlined", "abc_rounded", "abc_sharp", "ac_unit", ...).
[[nodiscard]] Value iconNameLov();

} // namespace MaterialIcons
