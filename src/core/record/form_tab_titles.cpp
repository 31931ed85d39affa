#include "core/record/form_tab_titles.h"

#include "core/shell/screen_state.h"

#include <algorithm>

namespace form {

std::shared_ptr<FormTabTitle> addFormTabTitle(const QString &title, std::optional<FormTabType> formTabType)
{
    QString shown = title;
    if (title.contains(QLatin1Char('_')))
        shown = title.mid(title.lastIndexOf(QLatin1Char('_')) + 1);
    else if (title.contains(QLatin1Char('-')))
        shown = title.mid(title.lastIndexOf(QLatin1Char('-')) + 1);

    auto tab = std::make_shared<FormTabTitle>(FormTabTitle{shown, title, formTabType});
    auto &tabs = ScreenState::instance().currentFormTabTitles;
    const bool known = std::any_of(tabs.cbegin(), tabs.cend(),
                                   [&shown](const auto &existing) { return existing && existing->title == shown; });
    if (!known)
        tabs.append(tab);
    return tab;
}

void resetFormTabTitle()
{
    // A fresh list rather than clear(): a copy taken before keeps its elements either way with
    // QList's implicit sharing, and this states the intent.
    ScreenState::instance().currentFormTabTitles = {};
}

} // namespace form
