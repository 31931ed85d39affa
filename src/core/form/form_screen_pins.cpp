#include "core/form/form_screen_pins.h"

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/screen_state.h"

PinnedEntityForm::PinnedEntityForm(GlobalStates::PinnedForm form, QList<FormTabTitle> tabTitles, bool isCloud,
                                   bool isEmbedded, bool isPopup, QObject *parent)
    : QObject(parent), m_form(std::move(form)), m_tabTitles(std::move(tabTitles)), m_isCloud(isCloud),
      m_isEmbedded(isEmbedded), m_isPopup(isPopup)
{
    setObjectName(QStringLiteral("pinnedEntityForm"));
}

namespace FormScreenPins {

int nextPinNumber()
{
    static int last = 0;
    return ++last;
}

QString pin(std::shared_ptr<FormHeader> document, PinnedEntityForm *entry)
{
    ScreenState &screens = ScreenState::instance();
    QString name = QStringLiteral("null");
    if (document && document->name)
        name = *document->name;
    else if (document && document->entityDefinition && document->entityDefinition->entityPath)
        name = *document->entityDefinition->entityPath;
    const QString key = QString::number(nextPinNumber()) + QLatin1Char('_') + name;
    if (!screens.openEntityForms.contains(key)) {
        entry->setParent(&ScreenState::changeNotifiers());
        screens.openEntityForms.insert(key, entry);
    } else {
        delete entry;
    }
    ScreenState::changeNotifiers().setNoOfWindows(static_cast<int>(screens.openEntityForms.size()));
    return key;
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
