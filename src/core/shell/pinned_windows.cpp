/*
 * Adds, removes and looks up the pinned forms held in ScreenState and sends the new count to the
 * change notifiers after a change. pin and remove alter the map first and announce second, because
 * the count is read from the map itself. Code that changed the map directly would leave the
 * notifiers with an old count.
 */
#include "core/shell/pinned_windows.h"

#include "core/document/form_header.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/screen_state.h"

namespace PinnedWindows {
namespace {

void announceCount()
{
    ScreenState::changeNotifiers().setNoOfWindows(count());
}

} // namespace

QString pathOf(const GlobalStates::PinnedForm &form)
{
    if (!form.formHeader)
        return {};
    // A path set on the header wins even when it is an empty string; the definition is asked only
    // when the header has none.
    if (form.formHeader->entityPath)
        return *form.formHeader->entityPath;
    if (form.formHeader->entityDefinition && form.formHeader->entityDefinition->entityPath)
        return *form.formHeader->entityDefinition->entityPath;
    return {};
}

std::optional<QString> pin(const GlobalStates::PinnedForm &form)
{
    if (!form.formHeader)
        return std::nullopt;
    ScreenState &screen = ScreenState::instance();
    // The counter is raised before use: at 4, a form with path "orders" gets "5_orders", and a
    // form without a path pinned next gets "6_". Pinning the same form twice therefore makes two
    // entries.
    const QString key = QString::number(++screen.pinSequence) + QLatin1Char('_') + pathOf(form);
    // The sequence never repeats a number, so the key is new; an entry is never replaced anyway.
    if (!screen.pinnedForms.contains(key))
        screen.pinnedForms.insert(key, form);
    announceCount();
    return key;
}

bool remove(const QString &key)
{
    ScreenState &screen = ScreenState::instance();
    // An unknown key returns before the announcement, so nothing is sent when the count has not
    // changed.
    if (!screen.pinnedForms.contains(key))
        return false;
    screen.pinnedForms.remove(key);
    announceCount();
    return true;
}

const OrderedMap<QString, GlobalStates::PinnedForm> &all()
{
    return ScreenState::instance().pinnedForms;
}

std::optional<GlobalStates::PinnedForm> find(const QString &key)
{
    const auto &forms = all();
    const auto it = forms.find(key);
    if (it == forms.end())
        return std::nullopt;
    // The caller gets a copy of the entry, not a reference into the map that a later removal would
    // invalidate.
    return it.value();
}

int count()
{
    return static_cast<int>(all().size());
}

QString caption(const QString &key)
{
    return StringExtension::snakeToCapitalize(key);
}

} // namespace PinnedWindows
