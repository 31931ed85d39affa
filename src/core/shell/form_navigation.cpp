/*
 * Reopens a pinned form by packing its header's path, definition and values into one request for
 * the installed form links. The result tells whether the request was handed over, not whether a
 * form opened.
 */
#include "core/shell/form_navigation.h"

#include "core/document/form_header.h"
#include "core/shell/shell_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFormNav, "pontum.shell.forms")

namespace GlobalStates {

bool navigateToEntityForm(QObject *context, const PinnedForm &screen, const Value &passThrough)
{
    if (!screen.formHeader)
        return false;
    FormHeader &header = *screen.formHeader;
    // Written to the shared header itself, so its other holders see TABLE too, even when no form
    // links are found below.
    header.searchResultDisplayType = SearchResultDisplayType::TABLE;
    FormLinkNavigation *links = ShellServices::formLinks();
    if (!links) {
        qCWarning(lcFormNav) << "no form links installed; cannot reopen" << header.entityPath.value_or(QString());
        return false;
    }
    links->navigate(context, {.path = header.entityPath,
                              .entityDefinition = header.entityDefinition,
                              .formData = header.formData ? std::optional(*header.formData) : std::nullopt,
                              .menuPath = screen.menuPath,
                              .instance = screen.instance,
                              .passThrough = passThrough});
    return true;
}

} // namespace GlobalStates
