#include "core/form/field_platform.h"

#include <QtGlobal>

namespace Platform {
namespace {
std::optional<bool> g_override;
}

bool isMobile()
{
    if (g_override)
        return *g_override;
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

void setMobileOverride(std::optional<bool> mobile)
{
    g_override = mobile;
}

} // namespace Platform
