#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class FormHeader;
class FormSession;
class MenuPath;

// The decisions of the entity form screen that need no widgets: its title, its tabs, whether the
// document may be edited, the entries of its form menu and the text that reports a save.
namespace FormScreenRules {

// The first present of: the document's name, its menu path's code, its definition's entity name,
// the definition's table name, "Entity" (a document with a definition), the screen's menu path
// address, the document's menu path address, the title the form's loads gave, "Form".
[[nodiscard]] QString docTitle(const FormHeader *document, const MenuPath *screenMenuPath,
                               const FormSession *session = nullptr);

// The tabs of a loaded document. The tabs saved with a pinned copy win; a document of a kind with rest
// data (or any document when isCloud) gets "Basics", one tab per child form in map order (typed
// by the child definition's path type) and "Actions", also written to the form's session; any other
// document keeps `previous`. Never empty: the fallback is the one tab "Basics"/"basics".
[[nodiscard]] QList<FormTabTitle> tabTitles(FormSession &session, const FormHeader &document,
                                            const QList<FormTabTitle> &pinnedTabs, bool isCloud,
                                            QList<FormTabTitle> previous);

// Whether the document may be edited here. A new record always; a read-only one never; otherwise
// what the menu path allows (post or patch), else, without a menu path, what the entity definition
// allows; local-table documents always.
[[nodiscard]] bool allowEditOnForm(const FormHeader *document, const MenuPath *menuPath);
// Whether new records may be made from the form (copy, create new): the menu path's allowPost,
// else, without a menu path, the definition's; local-table documents always.
[[nodiscard]] bool allowPostOnForm(const FormHeader *document, const MenuPath *menuPath);

struct FormMenuEntry {
    FormAction action;
    QString label;
    QString icon; // Material icon name
    friend bool operator==(const FormMenuEntry &, const FormMenuEntry &) = default;
};
// The form menu: copy and create new when editing and posting are allowed, save and delete when
// editing is, and always pin, export, print and share.
[[nodiscard]] std::vector<FormMenuEntry> formMenuEntries(bool allowEdit, bool allowPost);

// The text that reports how the last save went, from the document the controller answered.
[[nodiscard]] QString saveStatusText(const FormHeader *document, const QDateTime &now);
// Whether the document's status says the last action failed.
[[nodiscard]] bool isFailedStatus(std::optional<FormHeaderStatus> status);

} // namespace FormScreenRules
