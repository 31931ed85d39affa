/*
 * Decides what a result row's menu offers and which of its actions may run. rightsOf turns the
 * menu path into three rights, and both entries and actionAllowed read them from there, so the
 * menu shown and the check made on a choice agree. The other functions choose the refusal text,
 * the road by which a record opens, and the key for rows opened outside the form road. Nothing is
 * stored between calls.
 */
#include "core/search/result_row_menu.h"

#include "core/foundation/enums.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"

namespace ResultRowMenu {
namespace {

bool rowMenuIsLocal(const EntityDefinition *definition)
{
    return definition && definition->entityType == EntityType::local;
}

} // namespace

Rights rightsOf(const EntityDefinition *definition, const MenuPath *menuPath)
{
    // Without a menu path there are no stored rights to read, so a local entity gets all three and
    // any other gets none. A null definition counts as not local.
    if (!menuPath) {
        const bool local = rowMenuIsLocal(definition);
        return {local, local, local};
    }
    // Only the value 1 grants a right; 0 or 2 denies it.
    return {menuPath->allowGet == 1, menuPath->allowPost == 1, menuPath->allowDelete == 1};
}

// Entries whose right is missing stay in the list with their last field false, so the order does
// not shift with the rights. The menu-path and post entries, by contrast, are added only where
// they apply.
std::vector<Entry> entries(const EntityDefinition *definition, const MenuPath *menuPath, bool selected)
{
    const Rights rights = rightsOf(definition, menuPath);
    std::vector<Entry> list{
        {EntryKind::action, FormAction::view, QStringLiteral("View"), QStringLiteral("remove_red_eye"), true},
        {EntryKind::action, FormAction::fetch, QStringLiteral("Fetch & View"), QStringLiteral("autorenew"), rights.get},
        {EntryKind::action, FormAction::duplicateHeader, QStringLiteral("Duplicate Row"), QStringLiteral("content_copy"),
         rights.post},
        {EntryKind::action, FormAction::delete_, QStringLiteral("Delete"), QStringLiteral("delete"), rights.del},
        {EntryKind::action, FormAction::resetEntity, QStringLiteral("Reset Entity"), QStringLiteral("reset_tv"), true},
        {EntryKind::action, FormAction::updateEntity, QStringLiteral("Update Entity"), QStringLiteral("update"), true},
    };
    if (definition && definition->entityPath == QStringLiteral("menu_path")) {
        list.push_back({EntryKind::action, FormAction::navigate, QStringLiteral("Navigate"), QStringLiteral("arrow_right"), true});
        list.push_back({EntryKind::action, FormAction::syncRestApiWithServer, QStringLiteral("Sync Server"),
                        QStringLiteral("publish"), true});
    }
    if (definition && definition->postUrl) {
        list.push_back({EntryKind::action, FormAction::navigateToPost, QStringLiteral("Post"), QStringLiteral("post_add"), true});
        // The divider and the select entries carry FormAction::view as a mere filler, so a reader
        // must look at the kind before the action.
        list.push_back({EntryKind::divider, FormAction::view, QString(), QString(), true});
        if (selected)
            list.push_back({EntryKind::unSelectRow, FormAction::view, QStringLiteral("UnSelect"),
                            QStringLiteral("remove_circle_outline"), true});
        else
            list.push_back({EntryKind::selectRow, FormAction::view, QStringLiteral("Select"),
                            QStringLiteral("check_circle_outline"), true});
    }
    return list;
}

// Actions that need no right of their own, such as view or navigate, fall to the default and are
// allowed. A new action that changes records needs a case here, or it passes unchecked.
bool actionAllowed(FormAction action, const EntityDefinition *definition, const MenuPath *menuPath)
{
    const Rights rights = rightsOf(definition, menuPath);
    switch (action) {
    case FormAction::fetch: return rights.get;
    case FormAction::duplicate:
    case FormAction::duplicateHeader:
    case FormAction::add:
    case FormAction::addHeader: return rights.post;
    case FormAction::delete_: return rights.del;
    default: return true;
    }
}

// Meant for an action that actionAllowed refused. Apart from fetch and delete these are the add
// and duplicate kinds, which is why the default speaks of creating.
QString refusalText(FormAction action)
{
    switch (action) {
    case FormAction::fetch: return QStringLiteral("Fetching this record is not allowed for this menu path");
    case FormAction::delete_: return QStringLiteral("Deleting records is not allowed for this menu path");
    default: return QStringLiteral("Creating records is not allowed for this menu path");
    }
}

// False sends the row to the own-ERP road in choose; that includes a missing definition or one
// without a type.
bool opensThroughFormRoad(const EntityDefinition *definition)
{
    if (!definition || !definition->entityType)
        return false;
    switch (*definition->entityType) {
    case EntityType::oracleCloud:
    case EntityType::oracleCloudSimilar:
    case EntityType::local:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
    case EntityType::sapHana:
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness:
    case EntityType::serviceNow:
    case EntityType::salesForce:
    case EntityType::quickBooks: return true;
    default: return false;
    }
}

// A column named "id" in any case decides alone: {"ID": null, "deptId": 5} gives no key, because
// the search stops there. Otherwise the first usable column ending in "Id" or "_id" wins, so
// {"orderId": "", "owner_id": 7} gives "7". These endings are case-sensitive, so "grid" and
// "ORDER_ID" do not match.
std::optional<QString> ownErpKey(const Value &row)
{
    if (!row.is_object())
        return std::nullopt;
    // Nulls, arrays, objects and blank text cannot serve as a key; other values become trimmed
    // text, so " 12 " gives "12".
    const auto usable = [](const Value &v) -> std::optional<QString> {
        if (v.is_null() || v.is_array() || v.is_object())
            return std::nullopt;
        const QString text = value::toQString(v).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    for (const auto &[key, v] : row.items()) {
        if (QString::fromStdString(key).compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
            return usable(v);
    }
    for (const auto &[key, v] : row.items()) {
        const QString name = QString::fromStdString(key);
        if (name.endsWith(QStringLiteral("Id")) || name.endsWith(QStringLiteral("_id")))
            if (auto text = usable(v))
                return text;
    }
    return std::nullopt;
}

} // namespace ResultRowMenu
