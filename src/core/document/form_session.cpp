/*
 * Builds the tabs of an open form, listing one tab for each shown title.
 */
#include "core/document/form_session.h"

#include <algorithm>

std::shared_ptr<FormTabTitle> FormSession::addTabTitle(const QString &title, std::optional<FormTabType> formTabType)
{
    QString shown = title;
    if (title.contains(QLatin1Char('_')))
        shown = title.mid(title.lastIndexOf(QLatin1Char('_')) + 1);
    else if (title.contains(QLatin1Char('-')))
        shown = title.mid(title.lastIndexOf(QLatin1Char('-')) + 1);

    // The key keeps the whole title. After "A_Items", a tab for "B_Items" is also shown as
    // "Items", so it is returned but not listed.
    auto tab = std::make_shared<FormTabTitle>(FormTabTitle{shown, title, formTabType});
    if (!hasTab(shown))
        m_tabTitles.append(tab);
    return tab;
}

bool FormSession::hasTab(const QString &shownTitle) const
{
    return std::any_of(m_tabTitles.cbegin(), m_tabTitles.cend(),
                       [&shownTitle](const auto &existing) { return existing && existing->title == shownTitle; });
}
