#pragma once

#include "core/document/form_tab_title.h"
#include "core/shell/form_navigation.h"

#include <QList>
#include <QObject>
#include <QString>

class FormHeader;

// A form pinned to the window dock: what reopens it and the tabs it showed when it was pinned.
// Pinned forms sit in ScreenState::openEntityForms (which observes them); the run's change
// notifiers object owns them, so they live until the dock removes them (deleteLater) or the run ends.
class PinnedEntityForm : public QObject {
    Q_OBJECT
public:
    PinnedEntityForm(GlobalStates::PinnedForm form, QList<FormTabTitle> tabTitles, bool isCloud, bool isEmbedded,
                     bool isPopup, QObject *parent = nullptr);

    [[nodiscard]] const GlobalStates::PinnedForm &form() const { return m_form; }
    [[nodiscard]] const QList<FormTabTitle> &pinnedTabTitles() const { return m_tabTitles; }
    [[nodiscard]] bool isCloud() const { return m_isCloud; }
    [[nodiscard]] bool isEmbedded() const { return m_isEmbedded; }
    [[nodiscard]] bool isPopup() const { return m_isPopup; }

private:
    GlobalStates::PinnedForm m_form;
    QList<FormTabTitle> m_tabTitles;
    bool m_isCloud;
    bool m_isEmbedded;
    bool m_isPopup;
};

namespace FormScreenPins {

// Pins the document to the window dock (PinnedWindows: the key is the next pin number, "_" and
// the document's path; the window count follows) and keeps the entry, with the tabs shown, under
// the same key. A document that could not be reopened is not pinned: the answer is then empty.
QString pin(std::shared_ptr<FormHeader> document, PinnedEntityForm *entry);

// The tabs saved with the document's last pin; empty when it was never pinned.
[[nodiscard]] QList<FormTabTitle> pinnedTabsOf(const FormHeader *document);

} // namespace FormScreenPins
