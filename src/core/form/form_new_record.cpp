/*
 * Prepares documents as new records, changing them in place. One part cuts copied values down to
 * the defined fields and blanks the lines of child forms; the other finds an entity's child menu
 * paths and makes a tab title and a child document from each. The menu paths come from the
 * CacheState singleton when it holds a filled entry for the entity, otherwise from queries on the
 * menu table whose result is then cached on the document's menu path. Tab titles go to the form's
 * session, child documents to the parent's childForms.
 */
#include "core/form/form_new_record.h"

#include "core/db/database.h"
#include "core/document/form_header.h"
#include "core/document/form_session.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path_repository.h"

namespace FormNewRecord {
namespace {

using Column = MenuPathQuery::Column;
using Condition = MenuPathQuery::Condition;

// Each row moves into a shared pointer, so the lists built from the result refer to the same menu
// objects.
MenuPath::PathList childMenusOf(const MenuPathQuery &query)
{
    MenuPath::PathList menus;
    for (MenuPath &menu : MenuPathRepository::find(query))
        menus.append(std::make_shared<MenuPath>(std::move(menu)));
    return menus;
}

// The parent code is blank (absent, empty or the text "null") or the given one.
Condition parentCodeBlankOr(const QString &code)
{
    // The null test stands apart because an SQL comparison is never true for NULL: a value list
    // alone would pass over rows without a code.
    return Condition::anyOf({Condition::isNull(Column::parentPathCode),
                             Condition::isAnyOf(Column::parentPathCode, {Value(""), Value("null"), value::fromQString(code)})});
}


// Both firstLevelCondition and childMenuKey choose the post path code by this test, so the cache
// key follows the code the query used.
bool newRecordTextPasses(const std::optional<QString> &text)
{
    return text && StringExtension::isNotNull(*text);
}

// Adds what the first two lookups of getAllChildMenus share. A usable post path code selects
// children by parent code alone; otherwise the parent address must match and the parent code be
// blank or the entity's own. Both roads exclude the entity's own address, which keeps it from
// becoming its own child.
void firstLevelCondition(MenuPathQuery &q, const EntityDefinition &definition)
{
    const Value entityPath = value::fromQString(definition.entityPath.value_or(QString()));
    q.where(Condition::distinctFrom(Column::pathUrl, Column::parentPathUrl));
    if (newRecordTextPasses(definition.postPathCode)) {
        q.where(Condition::equals(Column::parentPathCode, value::fromQString(*definition.postPathCode)));
        q.where(Condition::isNot(Column::pathUrl, entityPath));
        return;
    }
    q.where(Condition::equals(Column::parentPathUrl, entityPath));
    q.where(Condition::isNot(Column::pathUrl, entityPath));
    q.where(parentCodeBlankOr(definition.entityPathCode.value_or(QString())));
}

bool isInventoryTransactionType(const QString &postUrl)
{
    const CacheState &cache = CacheState::instance();
    if (cache.inventoryTransactionTypes.contains(postUrl))
        return true;
    return cache.ebsInventoryTransactionTypes && cache.ebsInventoryTransactionTypes->contains(postUrl);
}

void readFieldsInto(MenuPath &menu, bool intoMenuToo)
{
    // Stays empty when the repository has no fields for the menu, and is assigned all the same, so
    // fields held before are replaced rather than kept.
    EntityDefinition::FieldList fields;
    if (std::optional<std::vector<MenuFormField>> stored = MenuPathRepository::getMenuFields(menu.id)) {
        for (MenuFormField &field : *stored)
            fields.append(std::make_shared<MenuFormField>(std::move(field)));
    }
    if (intoMenuToo)
        menu.formFields = fields;
    if (menu.entityDefinition)
        menu.entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>(fields);
}

// With fields A and B, B marked not-copied, the source {A: 1, B: 2, C: 3} becomes {A: 1, B: null}:
// a defined field keeps its key even when its value goes.
Value cleanedValues(const Value &source, const EntityDefinition::FieldList &fields)
{
    Value cleaned = Value::object();
    for (const std::shared_ptr<MenuFormField> &field : fields) {
        if (!field || !field->name)
            continue;
        const std::string name = field->name->toStdString();
        const Value *entry = value::find(source, name);
        const bool dropped = field->isNotCopied.value_or(false) || !entry;
        cleaned[name] = dropped ? Value(nullptr) : *entry;
    }
    // Copied after the loop, so these links also win over a null written for a field of that name.
    if (const Value *links = value::find(source, "links"))
        cleaned["links"] = *links;
    return cleaned;
}

void resetLine(FormHeader &line)
{
    const QStringList &audit = auditFieldNames();
    line.changedData = std::make_shared<Value>(Value::object());
    if (line.formData && line.formData->is_object()) {
        // Writes through to the record itself and keeps its keys: {"Name": "X", "CreatedBy": "U"}
        // becomes {"Name": "", "CreatedBy": "U"}.
        for (auto &[key, entry] : line.formData->items()) {
            if (!audit.contains(QString::fromStdString(key)))
                entry = "";
        }
    }
    if (!line.formFields)
        return;
    for (const std::shared_ptr<MenuFormField> &field : *line.formFields) {
        if (!field)
            continue;
        // Defaults of other fields are not filled in: their text is emptied. An audit field
        // without a default also gets an empty text, though its value stays in formData.
        const bool keepsDefault = field->defaultValue && field->name && audit.contains(*field->name);
        line.fieldTexts->setText(*field, keepsDefault ? *field->defaultValue : QString());
    }
}

} // namespace

const QStringList &auditFieldNames()
{
    // Built once, at the first call. The lookups are case-sensitive, hence both spellings of each
    // name.
    static const QStringList names{
        QStringLiteral("CreationDate"),   QStringLiteral("CreatedBy"),          QStringLiteral("LastUpdateDate"),
        QStringLiteral("LastUpdatedBy"),  QStringLiteral("LastChangeDateTime"), QStringLiteral("creationDate"),
        QStringLiteral("createdBy"),      QStringLiteral("lastUpdateDate"),     QStringLiteral("lastUpdatedBy"),
        QStringLiteral("lastChangeDateTime"),
    };
    return names;
}

void updateFormDataFromSearchResultData(FormHeader &document)
{
    EntityDefinition::FieldList fields;
    if (document.entityDefinition && document.entityDefinition->formFields)
        fields = *document.entityDefinition->formFields;
    // A copy that must outlive the loop below, since items points into it. Without a definition
    // the field list is empty and only "links" survives.
    const Value source = document.formData ? *document.formData : Value::object();
    const Value *items = value::find(source, "items");
    if (items && items->is_array()) {
        Value lines = Value::array();
        for (const Value &element : *items)
            lines.push_back(cleanedValues(element, fields));
        // Only the list is kept: other top-level entries, "links" among them, go, while each
        // element keeps its own links. An empty list stays an empty list.
        document.formData = std::make_shared<Value>(Value{{"items", std::move(lines)}});
        return;
    }
    document.formData = std::make_shared<Value>(cleanedValues(source, fields));
}

void resetChildForms(FormHeader &document)
{
    if (!document.childForms)
        return;
    for (const auto &[key, child] : *document.childForms) {
        if (!child)
            continue;
        // A tab keeps the address its road made (the rule's, for a server's child link); its path
        // text is never made into one here.
        if (!child->formLines || child->formLines->empty())
            continue;
        if (const std::shared_ptr<FormHeader> first = child->lineAt(0))
            resetLine(*first);
        // The check for an empty list above matters here: resize(1) would otherwise add a null
        // line.
        child->formLines->resize(1);
    }
}

// Runs up to three lookups, each only when the one before found nothing, then adds one further
// level of children. Only the first lookup sets an order.
ChildMenus getAllChildMenus(const EntityDefinition &definition)
{
    const std::optional<QString> postUrl = definition.postUrl;
    MenuPathQuery first;
    firstLevelCondition(first, definition);
    if (postUrl && isInventoryTransactionType(*postUrl)) {
        // The stored transaction may be written with or without spaces, so "Move Order" is tried
        // as it is and as "MoveOrder"; the path code is compared with the second form only.
        const Value bare = value::fromQString(StringExtension::removeAllSpaces(*postUrl));
        first.where(Condition::anyOf({Condition::isAnyOf(Column::defaultTrnx, {value::fromQString(*postUrl), bare}),
                                      Condition::equals(Column::pathCode, bare)}));
    } else {
        first.where(Condition::withoutDefaultTransaction());
    }
    MenuPath::PathList level = childMenusOf(first.orderBy(Column::description));
    if (level.isEmpty()) {
        MenuPathQuery second;
        firstLevelCondition(second, definition);
        second.where(Condition::anyOf({Condition::withoutDefaultTransaction(), Condition::equals(Column::defaultTrnx, Value(""))}));
        level = childMenusOf(second);
    }
    if (level.isEmpty()) {
        // The last attempt drops the codes and the transaction test and goes by parent address
        // alone.
        level = childMenusOf({Condition::equals(Column::parentPathUrl, value::fromQString(definition.entityPath.value_or(QString()))),
                              Condition::distinctFrom(Column::parentPathUrl, Column::pathUrl)});
    }
    ChildMenus menus;
    menus.allMenus = level;
    // Walks level, not menus.allMenus, because the loop appends to the latter; that also stops the
    // search at the second level. childMenus is replaced on each turn.
    for (const std::shared_ptr<MenuPath> &parent : level) {
        const Value parentUrl = value::fromQString(parent->pathUrl.value_or(QString()));
        menus.childMenus = childMenusOf({Condition::equals(Column::parentPathUrl, parentUrl),
                                         Condition::isNot(Column::pathUrl, parentUrl),
                                         parentCodeBlankOr(parent->pathCode.value_or(QString())),
                                         Condition::withoutDefaultTransaction()});
        menus.allMenus.append(menus.childMenus);
    }
    return menus;
}

QString childMenuKey(const EntityDefinition &definition)
{
    const QString code = newRecordTextPasses(definition.postPathCode) ? *definition.postPathCode
                                                         : definition.entityPathCode.value_or(QString());
    return toValue(definition.entityType) + QLatin1Char('_') + code;
}

// The underscore goes first: "INV_LOT-A" gives "LOT-A", "INV-LOT" gives "LOT". A code with neither
// separator is passed over for the address, which is used whole when it has no hyphen.
QString tabTitleOf(const MenuPath &menu)
{
    const QString code = menu.pathCode.value_or(QString());
    if (code.contains(QLatin1Char('_')))
        return code.section(QLatin1Char('_'), -1);
    if (code.contains(QLatin1Char('-')))
        return code.section(QLatin1Char('-'), -1);
    return menu.pathUrl.value_or(QString()).section(QLatin1Char('-'), -1);
}

// A document that already has child forms is left alone, session titles included, so tabs once
// made are not added again by a second call.
void findAndSetOtherTabsForNewEntityAction(FormSession &session, const std::shared_ptr<FormHeader> &document)
{
    if (!document || !document->entityDefinition || (document->childForms && !document->childForms->empty()))
        return;
    const QString key = childMenuKey(*document->entityDefinition);
    CacheState &cache = CacheState::instance();
    MenuPath::PathList menus;
    const auto cached = cache.cachedMenuPaths.find(key);
    // An entry counts only with a non-empty childMenus; otherwise the tables are read again.
    if (cached != cache.cachedMenuPaths.end() && cached->second && cached->second->childMenus
        && !cached->second->childMenus->isEmpty()) {
        // Copies pointers, so the loop below works on the cached menu objects themselves.
        if (cached->second->allMenus)
            menus = *cached->second->allMenus;
    } else {
        ChildMenus found = getAllChildMenus(*document->entityDefinition);
        for (const std::shared_ptr<MenuPath> &menu : found.allMenus)
            readFieldsInto(*menu, true);
        if (document->menuPath) {
            document->menuPath->allMenus = std::make_shared<MenuPath::PathList>(found.allMenus);
            document->menuPath->childMenus = std::make_shared<MenuPath::PathList>(found.childMenus);
            // The cache shares the document's own menu path, not a copy. A document without one
            // caches nothing, but still gets its tabs.
            cache.cachedMenuPaths[key] = document->menuPath;
        }
        menus = std::move(found.allMenus);
    }
    (void)session.addTabTitle(QStringLiteral("Basics"));
    if (!document->childForms)
        document->childForms = std::make_shared<ChildForms>();
    for (const std::shared_ptr<MenuPath> &menu : menus) {
        if (!menu)
            continue;
        // Refreshes the definition's fields before the child document is made from it; for cached
        // menus this is the only read of the fields in this call.
        readFieldsInto(*menu, false);
        findAndSetOtherTabsForEachMenu(session, menu, *document);
    }
}

void findAndSetOtherTabsForEachMenu(FormSession &session, const std::shared_ptr<MenuPath> &menu, FormHeader &parent)
{
    const QString title = tabTitleOf(*menu);
    // Absent counts as 0 and gets a tab. With 1 there is no title, yet the child document is still
    // made below.
    if (menu->asChildShowInMain.value_or(0) != 1)
        (void)session.addTabTitle(title);
    // Set before withEntity receives the definition, so the child starts with the parent's action.
    if (menu->entityDefinition && parent.entityDefinition)
        menu->entityDefinition->selectedAction = parent.entityDefinition->selectedAction;
    if (!parent.childForms)
        parent.childForms = std::make_shared<ChildForms>();
    parent.childForms->insert(title, FormHeader::withEntity(menu->pathUrl, menu->entityDefinition));
}

} // namespace FormNewRecord
