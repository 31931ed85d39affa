#include "core/state/shell_services.h"

namespace ShellServices {
namespace {
ShellNavigation *g_navigation = nullptr;
ShellNotices *g_notices = nullptr;
} // namespace

ShellNavigation *setNavigation(ShellNavigation *navigation)
{
    return std::exchange(g_navigation, navigation);
}

ShellNotices *setNotices(ShellNotices *notices)
{
    return std::exchange(g_notices, notices);
}

ShellNavigation *navigation()
{
    return g_navigation;
}

ShellNotices *notices()
{
    return g_notices;
}

} // namespace ShellServices
