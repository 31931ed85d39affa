/*
 * Keeps the installed navigation, notices and form link objects in three independent file-local
 * slots, each with a setter and a getter. The slots hold plain pointers, so whoever installs an
 * object remains its owner.
 */
#include "core/shell/shell_services.h"

#include "core/foundation/service_slot.h"


namespace ShellServices {
namespace {
ServiceSlot<ShellNavigation *> g_navigation("shell navigation");
ServiceSlot<ShellNotices *> g_notices("shell notices");
ServiceSlot<FormLinkNavigation *> g_formLinks("form link navigation");
} // namespace

ShellNavigation *setNavigation(ShellNavigation *navigation)
{
    // The previous pointer is handed back so that a caller, such as a test with a fake, can put it
    // back afterwards.
    return g_navigation.set(navigation);
}

ShellNotices *setNotices(ShellNotices *notices)
{
    return g_notices.set(notices);
}

FormLinkNavigation *setFormLinks(FormLinkNavigation *links)
{
    return g_formLinks.set(links);
}

FormLinkNavigation *formLinks()
{
    return g_formLinks.get();
}

ShellNavigation *navigation()
{
    return g_navigation.get();
}

ShellNotices *notices()
{
    return g_notices.get();
}

} // namespace ShellServices
