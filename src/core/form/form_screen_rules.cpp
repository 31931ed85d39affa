/*
 * Decides what surrounds a form: its title, its tabs, whether it can be edited or posted, its menu
 * entries and the message after a save. The rules are free functions that keep no state of their
 * own; only the tab rule writes to something passed in, the session's tab titles. Most are ordered
 * checks where the first match answers, so moving a check changes the result. The two permission
 * answers are the inputs that the menu entries are built from.
 */
#include "core/form/form_screen_rules.h"

#include "core/document/form_header.h"
#include "core/document/form_session.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/user_text.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"

namespace {

bool isLocalDocument(const FormHeader *document)
{
    return document && document->entityDefinition && document->entityDefinition->entityType == EntityType::local;
}

// An unset flag and any number other than 1 both mean not allowed.
template <typename T>
bool isOne(const std::optional<T> &flag)
{
    return flag && *flag == 1;
}

} // namespace

namespace FormScreenRules {

// Runs from the most specific name to the most general. The checks ask whether a text is set, not
// whether it has content, so a name that is set but empty still ends the search.
QString docTitle(const FormHeader *document, const MenuPath *screenMenuPath, const FormSession *session)
{
    const EntityDefinition *definition = document ? document->entityDefinition.get() : nullptr;
    const MenuPath *documentMenuPath = document ? document->menuPath.get() : nullptr;
    if (document && document->name)
        return *document->name;
    if (documentMenuPath && documentMenuPath->pathCode)
        return *documentMenuPath->pathCode;
    if (definition && definition->entityName)
        return *definition->entityName;
    if (definition && definition->restTableName)
        return *definition->restTableName;
    // Any definition ends the search here, so the path URLs and the session's title are reached
    // only by documents without one. A document with a definition but no names is titled "Entity"
    // even if the session has a title.
    if (definition)
        return QStringLiteral("Entity");
    if (screenMenuPath && screenMenuPath->pathUrl)
        return *screenMenuPath->pathUrl;
    if (documentMenuPath && documentMenuPath->pathUrl)
        return *documentMenuPath->pathUrl;
    if (session && session->docTitle)
        return *session->docTitle;
    return QStringLiteral("Form");
}

QList<FormTabTitle> tabTitles(FormSession &session, const FormHeader &document, const QList<FormTabTitle> &pinnedTabs,
                              bool isCloud, QList<FormTabTitle> previous)
{
    QList<FormTabTitle> tabs = std::move(previous);
    // Tabs saved with a pin win over everything else and leave the session's own titles untouched.
    if (!pinnedTabs.isEmpty()) {
        tabs = pinnedTabs;
    } else if (isCloud || (document.entityDefinition &&
                           CommonUtils::entityHasRestData(document.entityDefinition->entityType))) {
        // The session's list is rebuilt from scratch, so tabs from an earlier document do not
        // linger. Child forms "Item" and "Partner" give Basics, the two children and then Actions.
        session.resetTabTitles();
        session.addTabTitle(QStringLiteral("Basics"));
        if (document.childForms) {
            for (const auto &[key, child] : *document.childForms) {
                // A child that is null or has no path type keeps the plain child type, and its tab
                // is still added.
                FormTabType type = FormTabType::child;
                if (child && child->entityDefinition && child->entityDefinition->pathType)
                    type = FormTabTitle::getFormTabType(*child->entityDefinition->pathType);
                session.addTabTitle(key, type);
            }
        }
        session.addTabTitle(QStringLiteral("Actions"));
        // The previous tabs are dropped in this branch only; a document that is neither pinned,
        // cloud nor REST keeps them. Entries are copied out of the session, so the answer does not
        // change when the session is reset later.
        tabs.clear();
        for (const auto &tab : session.tabTitles())
            if (tab)
                tabs.append(*tab);
    }
    // Makes sure the answer has at least one tab, for example on the first call for a local
    // document, when there are no previous tabs.
    if (tabs.isEmpty())
        tabs.append(FormTabTitle{QStringLiteral("Basics"), QStringLiteral("basics"), std::nullopt});
    return tabs;
}

bool allowEditOnForm(const FormHeader *document, const MenuPath *menuPath)
{
    if (!document)
        return false;
    // Create mode allows editing before any permission flag is read, and read-only mode refuses it
    // even for a local document.
    if (document->formViewMode == FormViewMode::create)
        return true;
    if (document->formViewMode == FormViewMode::readOnly)
        return false;
    // A menu path, when there is one, decides instead of the definition, whose flags are then not
    // read. With post 0 and patch 1 the form is editable; with both 0 it is editable only if the
    // document is local.
    if (menuPath) {
        if (isOne(menuPath->allowPost) || isOne(menuPath->allowPatch))
            return true;
    } else if (const EntityDefinition *definition = document->entityDefinition.get()) {
        // Without a menu path the definition says what the entity allows; before, every such
        // document was editable, also one the back end would refuse to take.
        if (isOne(definition->allowPost) || isOne(definition->allowPatch))
            return true;
    }
    return isLocalDocument(document);
}

bool allowPostOnForm(const FormHeader *document, const MenuPath *menuPath)
{
    if (!document)
        return false;
    // Local documents can be posted whatever the menu path says, so this must come before the
    // flags.
    if (isLocalDocument(document))
        return true;
    if (menuPath)
        return isOne(menuPath->allowPost);
    return document->entityDefinition && isOne(document->entityDefinition->allowPost);
}

// Both permissions give eight entries, edit alone six and neither four. Post without edit adds
// nothing, so it also gives four. The order of the calls is the order of the entries.
std::vector<FormMenuEntry> formMenuEntries(bool allowEdit, bool allowPost)
{
    std::vector<FormMenuEntry> entries;
    if (allowEdit && allowPost) {
        entries.push_back({FormAction::duplicateHeader, QStringLiteral("Copy Form"), QStringLiteral("content_copy")});
        entries.push_back({FormAction::addHeader, QStringLiteral("Create New"), QStringLiteral("add_circle_outline")});
    }
    if (allowEdit) {
        entries.push_back({FormAction::save, QStringLiteral("Save"), QStringLiteral("save")});
        entries.push_back({FormAction::delete_, QStringLiteral("Delete"), QStringLiteral("delete")});
    }
    entries.push_back({FormAction::pinToDock, QStringLiteral("Pin To Dock"), QStringLiteral("push_pin")});
    entries.push_back({FormAction::export_, QStringLiteral("Export"), QStringLiteral("file_download")});
    entries.push_back({FormAction::print, QStringLiteral("Print"), QStringLiteral("print")});
    entries.push_back({FormAction::share, QStringLiteral("Share"), QStringLiteral("share")});
    return entries;
}

// A missing status equals none of these values, so it does not count as failed.
bool isFailedStatus(std::optional<FormHeaderStatus> status)
{
    return status == FormHeaderStatus::updateFailed || status == FormHeaderStatus::accessDenied
        || status == FormHeaderStatus::loadingFailed;
}

QString saveStatusText(const FormHeader *document, const QDateTime &now)
{
    // No document or no status is reported as success, not as unknown.
    if (!document || !document->status)
        return QStringLiteral("Action is successfully completed");
    const std::optional<QString> &message = document->statusMessage;
    const bool hasMessage = message && StringExtension::isNotNull(*message);
    // The fixed lead and the back end's message meet as one join; without a message the lead stands alone.
    const QString detail = hasMessage ? *message : QString();
    const FormHeaderStatus status = *document->status;
    if (status == FormHeaderStatus::loaded) {
        // For a loaded document the message stands alone, without a lead; the time is used only
        // when there is no message.
        if (hasMessage)
            return *message;
        // The format yields three digits of milliseconds and the appended zeros pad them to six,
        // so 09:05:07.042 reads 09:05:07.042000.
        return QStringLiteral("Form action is successfully submitted @ ")
            + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
    }
    if (status == FormHeaderStatus::updated)
        return hasMessage ? UserText::withDetail(QStringLiteral("Update action is completed. "), detail)
                          : QStringLiteral("Action is successfully completed");
    if (isFailedStatus(status))
        return UserText::withDetail(QStringLiteral("Error in completing the last action. "), detail);
    // Reached by each status not handled above; its own text goes into the lead so the user can
    // still tell which one it was.
    return UserText::withDetail(QStringLiteral("Status of last action is unknown :  ") + toFullText(status), detail);
}

} // namespace FormScreenRules
