#include "core/form/form_screen_pins.h"

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/pinned_windows.h"
#include "core/shell/screen_state.h"

PinnedEntityForm::PinnedEntityForm(GlobalStates::PinnedForm form, QList<FormTabTitle> tabTitles, bool isCloud,
                                   bool isEmbedded, bool isPopup, QObject *parent)
    : QObject(parent), m_form(std::move(form)), m_tabTitles(std::move(tabTitles)), m_isCloud(isCloud),
      m_isEmbedded(isEmbedded), m_isPopup(isPopup)
{
    setObjectName(QStringLiteral("pinnedEntityForm"));
}

namespace FormScreenPins {

QString pin(std::shared_ptr<FormHeader> document, PinnedEntityForm *entry)
{
    // The dock's own store decides the key and keeps the window count; the entry beside it keeps
    // the tabs the form showed, under the same key.
    GlobalStates::PinnedForm form = entry->form();
    if (!form.formHeader)
        form.formHeader = std::move(document);
    const std::optional<QString> key = PinnedWindows::pin(form);
    ScreenState &screens = ScreenState::instance();
    // Entries of forms the dock has removed since go with them.
    for (const QString &old : screens.openEntityForms.keys())
        if (!PinnedWindows::find(old))
            screens.openEntityForms.remove(old);
    if (!key || screens.openEntityForms.contains(*key)) {
        delete entry;
        return key.value_or(QString());
    }
    entry->setParent(&ScreenState::changeNotifiers());
    screens.openEntityForms.insert(*key, entry);
    return *key;
}

QList<FormTabTitle> pinnedTabsOf(const FormHeader *document)
{
    QList<FormTabTitle> tabs;
    if (!document)
        return tabs;
    for (const QPointer<QObject> &object : ScreenState::instance().openEntityForms)
        if (const auto *pinned = qobject_cast<const PinnedEntityForm *>(object.data()))
            if (pinned->form().formHeader.get() == document)
                tabs = pinned->pinnedTabTitles();
    return tabs;
}

} // namespace FormScreenPins
