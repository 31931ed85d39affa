/*
 * Turns the rows selected on a result page, or lines supplied in their place, into the child
 * documents behind the tabs of a new document. The tab menus come from the shared menu path cache
 * or, failing that, from a look-up by tabMenusOf; oneTab then builds a child for each menu, mostly
 * through tabLinesFrom, and stores it in the parent's childForms. A tab line draws on the mapped
 * row, the parent's first line and its own row, so the parent's items must be in place beforehand.
 * The menu objects are shared through the cache, and what is written on them remains for later
 * calls.
 */
#include "core/search/new_document_tabs.h"

#include "core/db/local_data_repository.h"
#include "core/metadata/menu_path_repository.h"
#include "core/document/form_header.h"
#include "core/document/form_session.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <QStringList>

namespace NewDocumentTabs {
namespace {

using PathList = MenuPath::PathList;

using Column = MenuPathQuery::Column;
using Condition = MenuPathQuery::Condition;

std::vector<std::shared_ptr<MenuPath>> menusOf(const MenuPathQuery &query)
{
    std::vector<std::shared_ptr<MenuPath>> menus;
    for (MenuPath &menu : MenuPathRepository::find(query))
        menus.push_back(std::make_shared<MenuPath>(std::move(menu)));
    return menus;
}


// Limits a query to the children of the target. A single post code on the source matches
// parentPathCode; a comma list, an empty code or none falls back to the target's address as
// parentPathUrl. The first condition drops rows that name themselves as parent, so such a menu
// does not become its own tab.
void parentCondition(MenuPathQuery &q, const EntityDefinition &source, const EntityDefinition &target)
{
    const Value targetPath = value::fromQString(target.entityPath.value_or(QString()));
    q.where(Condition::distinctFrom(Column::pathUrl, Column::parentPathUrl));
    if (source.postPathCodeInDb && !source.postPathCodeInDb->isEmpty() && !source.postPathCodeInDb->contains(QLatin1Char(','))) {
        q.where(Condition::equals(Column::parentPathCode, value::fromQString(*source.postPathCodeInDb)));
        q.where(Condition::isNot(Column::pathUrl, targetPath));
        return;
    }
    q.where(Condition::equals(Column::parentPathUrl, targetPath));
    q.where(Condition::isNot(Column::pathUrl, targetPath));
    // On the address alone, a row with a parent code must name one that fits this target,
    // otherwise tabs of another menu on the same address would come in. Null, an empty text and
    // the text "null" count as no code.
    q.where(Condition::anyOf({Condition::isNull(Column::parentPathCode),
                              Condition::isAnyOf(Column::parentPathCode,
                                                 {Value(""), Value("null"), value::fromQString(target.entityPathCode.value_or(QString())),
                                                  value::fromQString(target.parentEntityPath.value_or(QString()))})}));
}

bool isTransactionType(const QString &postUrl)
{
    const CacheState &cache = CacheState::instance();
    return cache.inventoryTransactionTypes.contains(postUrl) ||
           (cache.ebsInventoryTransactionTypes && cache.ebsInventoryTransactionTypes->contains(postUrl));
}

// The tab menus of the target, each first-level tab carrying its own child menus; the children are
// tabs too (after the first-level ones) but their own children are not looked for.
PathList tabMenusOf(const EntityDefinition &source, const EntityDefinition &target)
{
    const std::optional<QString> postUrl = source.postUrl;
    MenuPathQuery first;
    parentCondition(first, source, target);
    // A transaction post takes the tabs tied to it by defaultTrnx or by path code. The address is
    // compared with and without its spaces, so "Move Order" also matches "MoveOrder".
    if (postUrl && isTransactionType(*postUrl)) {
        const Value bare = value::fromQString(StringExtension::removeAllSpaces(*postUrl));
        first.where(Condition::anyOf({Condition::isAnyOf(Column::defaultTrnx, {value::fromQString(*postUrl), bare}),
                                      Condition::equals(Column::pathCode, bare)}));
    } else {
        first.where(Condition::withoutDefaultTransaction());
    }
    std::vector<std::shared_ptr<MenuPath>> tabs = menusOf(first.orderBy(Column::description));
    // The transaction filter is given up when it matches nothing; if this query is empty too, the
    // third one ignores parent codes and transactions.
    if (tabs.empty()) {
        MenuPathQuery second;
        parentCondition(second, source, target);
        second.where(Condition::anyOf({Condition::withoutDefaultTransaction(), Condition::equals(Column::defaultTrnx, Value(""))}));
        tabs = menusOf(second);
    }
    if (tabs.empty()) {
        tabs = menusOf({Condition::equals(Column::parentPathUrl, value::fromQString(target.entityPath.value_or(QString()))),
                        Condition::distinctFrom(Column::parentPathUrl, Column::pathUrl)});
    }
    // Tabs go in first and children after them. Appending a child while the tabs are still being
    // added would mix the two levels and change the tab order.
    PathList all;
    for (const auto &tab : tabs)
        all.append(tab);
    for (const auto &tab : tabs) {
        const Value tabUrl = value::fromQString(tab->pathUrl.value_or(QString()));
        auto own = std::make_shared<PathList>();
        for (const auto &child :
             menusOf({Condition::equals(Column::parentPathUrl, tabUrl), Condition::isNot(Column::pathUrl, tabUrl)})) {
            own->append(child);
            all.append(child);
        }
        tab->childMenus = own;
    }
    // Fields are loaded for tabs and children alike because both become child documents. The two
    // field lists of a menu hold the same field objects, so a change to a field through one shows
    // in the other.
    for (const auto &menu : all) {
        auto fields = std::make_shared<EntityDefinition::FieldList>();
        if (auto stored = MenuPathRepository::getMenuFields(menu->id)) {
            for (MenuFormField &field : *stored)
                fields->append(std::make_shared<MenuFormField>(std::move(field)));
        }
        menu->formFields = *fields;
        if (menu->entityDefinition)
            menu->entityDefinition->formFields = fields;
    }
    return all;
}

// A child menu with code "RCV_LOTS" gets the href "menu_path/path_code/RCV_LOTS". Without a list
// the result is an empty array, so a line's links is an array in either case.
Value actionLinksOf(const std::shared_ptr<PathList> &children)
{
    Value links = Value::array();
    if (!children)
        return links;
    for (const auto &child : *children) {
        links.push_back(Value{{"rel", "action"},
                              {"actionType", "LOCAL_GET"},
                              {"kind", "LOCAL_GET"},
                              {"name", value::fromQString(child->label.value_or(QString()))},
                              {"href", value::fromQString(QStringLiteral("menu_path/path_code/") + child->pathCode.value_or(QString()))}});
    }
    return links;
}

// Decides whether a source may fill a field. Link lists are refused by name because each line gets
// links of its own; an empty text still counts as a value.
bool counts(const Value &map, const QString &key)
{
    const Value *v = value::find(map, key.toStdString());
    return v && !v->is_null() && key != QLatin1String("links");
}

Value nonNullValues(const Value &line)
{
    Value out = Value::object();
    if (line.is_object())
        for (const auto &[key, cell] : line.items())
            if (!cell.is_null())
                out[key] = cell;
    return out;
}

// The lines of one tab from the given rows (selected rows, or the override's lines with the selected
// row as the mapped row).
void tabLinesFrom(const std::vector<Value> &rows, const MenuPath &menu, FormHeader &child, FormHeader &document,
                  const std::optional<Value> &mappedRow)
{
    Value firstMain = Value::object();
    if (document.formData)
        if (const Value *items = value::find(*document.formData, "items"); items && items->is_array() && !items->empty())
            firstMain = items->front();
    const Value mapped = mappedRow.value_or(Value::object());
    const Value links = actionLinksOf(menu.childMenus);
    Value lines = Value::array();
    // Keyed by row position as text: if rows 0 and 2 set values and row 1 sets none, the keys are
    // "0" and "2". Each row yields one line, so the key also gives the line's place in items.
    Value changedLines = Value::object();
    const EntityDefinition::FieldList fields =
        menu.entityDefinition && menu.entityDefinition->formFields ? *menu.entityDefinition->formFields
                                                                   : EntityDefinition::FieldList();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Value &row = rows[i];
        Value line = Value::object();
        Value changed = Value::object();
        // Writes the value to the line and records it as a change. The null placeholders, the row
        // header and the links go to the line directly and so stay out of the changes.
        const auto set = [&](const QString &name, const Value &v) {
            line[name.toStdString()] = v;
            changed[name.toStdString()] = v;
        };
        for (const auto &field : fields) {
            if (!field || !field->name)
                continue;
            const QString n = *field->name;
            const QString p = plainName(n);
            const QString v = viewName(n);
            const bool copied = !field->isNotCopied.value_or(false);
            if (copied) {
                // The plain name is tried on both sources before the view name on either. For
                // field "vvItemNumber", a mapped row with a null "itemNumber" and a first main
                // line with "A1" give "A1", even if the mapped row has a "vvItemNumber".
                if (counts(mapped, p))
                    set(n, mapped[p.toStdString()]);
                else if (counts(firstMain, p))
                    set(n, firstMain[p.toStdString()]);
                else if (counts(mapped, v))
                    set(n, mapped[v.toStdString()]);
                else if (counts(firstMain, v) && StringExtension::isNotNull(value::toQString(firstMain[v.toStdString()])))
                    set(n, firstMain[v.toStdString()]);
                // A configured source field beats the names tried above, so it has to come after
                // them.
                if (field->sourceFieldName && counts(mapped, *field->sourceFieldName))
                    set(n, mapped[field->sourceFieldName->toStdString()]);
            }
            // The row's own cell is applied last and replaces what the other sources gave. The
            // search stops at the first key present, even if its cell is null; a null or the text
            // "null" leaves the earlier value standing.
            std::optional<QString> key;
            if (row.contains(p.toStdString()))
                key = p;
            else if (row.contains(v.toStdString()))
                key = v;
            else if (field->sourceFieldName && row.contains(field->sourceFieldName->toStdString()))
                key = field->sourceFieldName;
            if (key) {
                const Value &cell = row[key->toStdString()];
                const bool empty = cell.is_null() || value::toQString(cell) == QLatin1String("null");
                if (copied && !empty && *key != QLatin1String("links"))
                    set(n, cell);
            } else if (!line.contains(n.toStdString())) {
                line[n.toStdString()] = nullptr;
            }
        }
        // Fills the organization only where the line has the field and it is still null:
        // OrganizationId null with ToOrganizationId 204 gives 204, while an OrganizationId of 101
        // stays. The text "null" reaches the line but is not recorded as a change.
        for (const auto &[to, from] : {std::pair{"OrganizationId", "ToOrganizationId"},
                                       std::pair{"OrganizationCode", "ToOrganizationCode"}}) {
            const Value *target = value::find(line, to);
            const Value *source = value::find(row, from);
            if (target && target->is_null() && source) {
                line[to] = *source;
                if (!source->is_null() && value::toQString(*source) != QLatin1String("null"))
                    changed[to] = *source;
            }
        }
        if (const Value *header = value::find(row, "zanRowHeader"))
            line["zanRowHeader"] = *header;
        line["links"] = links;
        if (!changed.empty())
            changedLines[std::to_string(i)] = changed;
        lines.push_back(std::move(line));
    }
    if (!child.formData)
        child.formData = std::make_shared<Value>(Value::object());
    (*child.formData)["items"] = std::move(lines);
    if (!changedLines.empty() && menu.entityDefinition)
        (*document.changedData)[menu.entityDefinition->entityPath.value_or(QString()).toStdString()] = changedLines;
}

void oneTab(FormSession &session, const MenuPath &menu, const Value &selection, const std::optional<std::vector<Value>> &overrideLines,
            FormHeader &document)
{
    const QString title = tabTitle(menu);
    // With asChildShowInMain at 1 no title is registered in the session, yet the child document is
    // still built and stored under that title.
    if (menu.asChildShowInMain.value_or(0) != 1)
        session.addTabTitle(title);
    if (menu.entityDefinition && document.entityDefinition)
        menu.entityDefinition->selectedAction = document.entityDefinition->selectedAction;
    const std::shared_ptr<FormHeader> child = FormHeader::withEntity(menu.pathUrl, menu.entityDefinition);
    child->formData = std::make_shared<Value>(Value::object());
    const bool haveOverride = overrideLines && !overrideLines->empty();
    std::vector<Value> selectedRows;
    if (selection.is_array())
        selectedRows.assign(selection.begin(), selection.end());
    // Override lines serve when they outnumber the selected rows or the selection is not an array.
    // With 3 rows and 2 override lines the rows are used; with 1 row and 4 override lines the tab
    // gets 4 lines.
    if (!haveOverride || (selection.is_array() && selectedRows.size() >= overrideLines->size())) {
        // A lone row without override lines gives a child whose named fields are null and which
        // has no items, so no changes are recorded for it below.
        if (selection.is_object()) {
            if (menu.entityDefinition && menu.entityDefinition->formFields)
                for (const auto &field : *menu.entityDefinition->formFields)
                    if (field && field->name)
                        (*child->formData)[field->name->toStdString()] = nullptr;
        } else {
            tabLinesFrom(selectedRows, menu, *child, document, std::nullopt);
        }
    } else {
        // A single row map stands for the selected row; from a short list the first row does.
        const Value rowMap = selection.is_object() ? selection
                             : selectedRows.empty() ? Value::object()
                                                    : selectedRows.front();
        tabLinesFrom(*overrideLines, menu, *child, document, rowMap);
        Value &items = (*child->formData)["items"];
        // Null cells are filled from the selected row first, and the fields marked not posted or
        // not copied are cleared afterwards. The reverse order would let the row put values back
        // into the cleared fields.
        for (Value &line : items) {
            for (auto &[key, cell] : line.items()) {
                if (!cell.is_null())
                    continue;
                if (const Value *fill = value::find(rowMap, key); fill && !fill->is_null())
                    cell = *fill;
            }
            if (menu.entityDefinition && menu.entityDefinition->formFields)
                for (const auto &field : *menu.entityDefinition->formFields)
                    if (field && field->name && (field->isNotPosted.value_or(false) || field->isNotCopied.value_or(false)))
                        line[field->name->toStdString()] = nullptr;
        }
    }
    // The child records its lines whole, apart from nulls, whereas the parent's record holds just
    // the values set during mapping.
    if (const Value *items = value::find(*child->formData, "items"); items && items->is_array()) {
        Value changed = Value::object();
        for (std::size_t i = 0; i < items->size(); ++i)
            changed[std::to_string(i)] = nonNullValues((*items)[i]);
        (*child->changedData)[child->entityPath.value_or(QString()).toStdString()] = changed;
    }
    document.childForms->insert(title, child);
}

} // namespace

QString viewName(const QString &name)
{
    if (name.startsWith(QLatin1String("vv")) || name.isEmpty())
        return name;
    return QStringLiteral("vv") + name.left(1).toUpper() + name.mid(1);
}

// A round trip does not restore a capital: "ItemNumber" becomes "vvItemNumber" and then
// "itemNumber". A bare "vv" has no letter to lower and is returned as it is.
QString plainName(const QString &name)
{
    if (!name.startsWith(QLatin1String("vv")) || name.size() < 3)
        return name;
    return name.mid(2, 1).toLower() + name.mid(3);
}

// An underscore takes precedence over a hyphen: "PO-RCV_LOT-INFO" gives "LOT-INFO". A code with
// neither is passed over for the address, so code "lots" with address "po-lines" gives "lines". A
// separator at the very end gives an empty title.
QString tabTitle(const MenuPath &menu)
{
    const QString code = menu.pathCode.value_or(QString());
    if (code.contains(QLatin1Char('_')))
        return code.section(QLatin1Char('_'), -1);
    const QString source = code.contains(QLatin1Char('-')) ? code : menu.pathUrl.value_or(QString());
    return source.contains(QLatin1Char('-')) ? source.section(QLatin1Char('-'), -1) : source;
}

// Missing parts become the text "null", so the key keeps its three parts: without a code and a
// post address it ends in "_null_null".
QString tabCacheKey(const EntityDefinition &target, const std::optional<QString> &postUrl)
{
    return EntityDefinition::getEntityTypeAsString(target.entityType).value_or(QStringLiteral("null")) +
           QLatin1Char('_') + target.menuPathCode.value_or(QStringLiteral("null")) + QLatin1Char('_') +
           postUrl.value_or(QStringLiteral("null"));
}

QCoro::Task<void> findAndSetOtherTabsForNewEntityAction(std::shared_ptr<FormSession> session,
                                                        std::shared_ptr<EntityDefinition> sourceDefinition,
                                                        std::shared_ptr<EntityDefinition> targetDefinition,
                                                        std::shared_ptr<FormHeader> document, Value selection,
                                                        std::optional<std::vector<Value>> fetchedData)
{
    auto &cache = CacheState::instance().cachedMenuPaths;
    const QString key = tabCacheKey(*targetDefinition, sourceDefinition->postUrl);
    std::shared_ptr<PathList> tabs;
    // The same map holds the post targets stored by PostFormBuilder, so an entry counts only when
    // it carries tab menus. An empty list is no hit either, and the next post looks again.
    if (const auto found = cache.find(key); found != cache.end() && found->second && found->second->allMenus &&
                                            !found->second->allMenus->empty()) {
        tabs = found->second->allMenus;
    } else {
        tabs = std::make_shared<PathList>(tabMenusOf(*sourceDefinition, *targetDefinition));
        // Without a menu path on the document the tabs serve this call alone and are not cached.
        if (document->menuPath) {
            document->menuPath->allMenus = tabs;
            // A holder of its own: another transaction type of the same target keeps its own tabs.
            auto holder = std::make_shared<MenuPath>();
            holder->allMenus = tabs;
            cache[key] = holder;
        }
    }
    session->addTabTitle(QStringLiteral("Basics"));
    for (const auto &menu : *tabs)
        if (menu)
            oneTab(*session, *menu, selection, fetchedData, *document);
    // Nothing is awaited above, so the tabs are built without suspending; this statement is what
    // makes the function a coroutine.
    co_return;
}

} // namespace NewDocumentTabs
