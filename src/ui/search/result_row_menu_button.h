#pragma once

#include "core/search/result_row_menu.h"

#include <functional>

class EntityDefinition;
class MenuPath;
class QToolButton;
class QWidget;

// The "..." button of one result row: the entries of ResultRowMenu (disabled where the rights say
// so), with "Select All" and "UnSelect All" beside the select entry.
namespace ResultRowMenuButton {

enum class Choice { action, selectRow, unSelectRow, selectAll, unSelectAll };
using Chosen = std::function<void(Choice choice, FormAction action)>;

[[nodiscard]] QToolButton *make(const EntityDefinition *definition, const MenuPath *menuPath, bool selected,
                                Chosen chosen, QWidget *parent = nullptr);

} // namespace ResultRowMenuButton
