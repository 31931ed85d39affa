#include "core/shell/shell_services.h"

namespace ShellServices {
namespace {
ShellNavigation *g_navigation = nullptr;
ShellNotices *g_notices = nullptr;
FormLinkNavigation *g_formLinks = nullptr;
} // namespace

ShellNavigation *setNavigation(ShellNavigation *navigation)
{
    return std::exchange(g_navigation, navigation);
}

ShellNotices *setNotices(ShellNotices *notices)
{
    return std::exchange(g_notices, notices);
}

FormLinkNavigation *setFormLinks(FormLinkNavigation *links)
{
    return std::exchange(g_formLinks, links);
}

FormLinkNavigation *formLinks()
{
    return g_formLinks;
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
