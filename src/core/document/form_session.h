#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What one open form keeps while it is built and shown: whether it holds a new record (which
// decides its save road), its title, and the tabs its loads build. Each form has its own, made with
// its form service and shared with its screen's controller and the loads that build its tabs, so
// opening or loading another form (a new record beside a pinned one) never changes how this one
// saves or which tabs it shows.
class FormSession {
public:
    bool isNewForm = false;
    std::optional<QString> docTitle;

    // The tabs built so far, in order.
    [[nodiscard]] const QList<std::shared_ptr<FormTabTitle>> &tabTitles() const { return m_tabTitles; }
    // A tab shown under the part of the title after its last "_" (else after its last "-", else
    // the whole title), keyed by the whole title. Appended unless a tab with that shown title is
    // already there; the new tab is answered either way.
    std::shared_ptr<FormTabTitle> addTabTitle(const QString &title, std::optional<FormTabType> formTabType = std::nullopt);
    // Starts a new, empty list; lists handed out before keep their tabs.
    void resetTabTitles() { m_tabTitles = {}; }
    [[nodiscard]] bool hasTab(const QString &shownTitle) const;

private:
    QList<std::shared_ptr<FormTabTitle>> m_tabTitles;
};
