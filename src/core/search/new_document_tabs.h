#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class EntityDefinition;
class FormHeader;
class FormSession;
class MenuPath;

// The tabs of a document prepared from selected result rows: the menu paths configured as children
// of the target entity (chosen by the transaction type of the post), one child document each with
// lines from the selected rows (or from the override's lines), every line linked to the child menus
// of its own tab, the changed values recorded, the tab titles registered.
//
// Nothing is kept between preparations except on the post menu path itself: its list of tab menus
// (and on each tab menu its own child menus), cached by kind, target code and post address, so a
// second post of the same transaction type reuses them and another transaction type looks again.
namespace NewDocumentTabs {

QCoro::Task<void> findAndSetOtherTabsForNewEntityAction(std::shared_ptr<FormSession> session,
                                                        std::shared_ptr<EntityDefinition> sourceDefinition,
                                                        std::shared_ptr<EntityDefinition> targetDefinition,
                                                        std::shared_ptr<FormHeader> document, Value selection,
                                                        std::optional<std::vector<Value>> fetchedData = std::nullopt);

// The tab title of a tab menu: the part of its path code after the last "_", else after the last
// "-" of the path code (or of the path address when the code has none), else the whole address.
[[nodiscard]] QString tabTitle(const MenuPath &menu);

// The cache key of a target's tabs.
[[nodiscard]] QString tabCacheKey(const EntityDefinition &target, const std::optional<QString> &postUrl);

// "vvItemNumber" for "itemNumber"; a name starting with "vv" is its own view name.
[[nodiscard]] QString viewName(const QString &name);
// "itemNumber" for "vvItemNumber"; other names are their own plain name.
[[nodiscard]] QString plainName(const QString &name);

} // namespace NewDocumentTabs
