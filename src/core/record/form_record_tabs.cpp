/*
 * Builds the tabs of a loaded record: titles go to the session, child forms to the document.
 * getChildFormsAndSetFormTabTitles picks a builder by the entity's kind; the builders here put
 * Basics first, then tabs from the child menu paths and from the record's own arrays, links or
 * deferred properties, then Actions. A child tab's address that comes from a link in the record
 * first passes childLinkInService or navigationAddress. The entity definition, menu path and form
 * data must be on the document beforehand, since nothing here loads the record. Definitions of
 * menu paths are shared between records through CacheState.
 */
#include "core/record/form_record_tabs.h"

#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/document/form_tab_title.h"
#include "core/record/form_entity_action.h"
#include "core/record/form_record_decoding.h"
#include "core/document/form_session.h"
#include "core/record/local_table_loader.h"
#include "core/foundation/task.h"
#include "core/loader/form_data_shaping.h"
#include "core/metadata/action_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/net/path_params.h"
#include "core/net/request_address.h"
#include "core/net/row_address.h"
#include "core/session/host_address.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFormRecordTabs, "pontum.form.recordtabs")

namespace FormRecordTabs {

namespace {

// The builders in this namespace add Basics straight after resetTabTitles and Actions as their
// last step, so every other title they add lies between the two.
const QString kBasics = QStringLiteral("Basics");
const QString kActions = QStringLiteral("Actions");

// A missing key and a JSON null both come back as nullopt, while an empty string comes back as a
// present, empty text. Callers that need an address therefore also test for blank text.
std::optional<QString> recordText(const Value &map, const char *key)
{
    const Value *v = value::find(map, key);
    return v && !v->is_null() ? std::optional(value::toQString(*v)) : std::nullopt;
}

// A child collection link an Oracle record carries ("rel": "child"), as its tab reads it: only
// where ServerLink's rule lets it go inside the record's service, which is the service of the
// record's own whole address (it was read there), else the entity's service on the signed-in
// instance of its kind. Absent otherwise (another service, a climb, another host, a user in the
// link): the tab is not made, so nothing is read there with the instance's credentials.
std::optional<net::RequestAddress> childLinkInService(const FormHeader &document, const std::optional<QString> &href)
{
    // The entity definition is needed even where the record has a whole address, because the
    // fallback below takes both the kind and the service from it.
    if (!href || href->trimmed().isEmpty() || !document.entityDefinition)
        return std::nullopt;
    std::optional<net::RequestAddress> followed;
    // The record's own address as its load held it (the one the rule made), else its path.
    const std::optional<QUrl> record = document.fullEntityPath
        ? std::optional(net::RequestAddress::ofHeld(*document.fullEntityPath).url())
        : RowAddress::isWhole(document.entityPath.value_or(QString())) ? std::optional(QUrl(document.entityPath->trimmed()))
                                                                        : std::nullopt;
    if (record) {
        followed = net::RequestAddress::ofServerLink(*href, {*record, ServerLink::serviceRootOf(*record)},
                                                     net::RequestAddress::Use::read);
    } else {
        // Neither a held address nor a whole entity path is known here, for instance when the path
        // is only a relative name, so the entity's kind decides which signed-in instance the link
        // is measured against.
        const EntityDefinition &definition = *document.entityDefinition;
        const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(definition.entityType);
        followed = RowAddress::recordAddress(*href, definition, instance.get(), net::RequestAddress::Use::read);
    }
    if (!followed) {
        // Only the host and path are logged. A query string or user part of the link stays out of
        // the log.
        qCWarning(lcFormRecordTabs).noquote() << "a child link of the record leads out of its service and was not taken:"
                                              << QUrl(*href).host() << QUrl(*href).path();
        return std::nullopt;
    }
    return followed;
}

// A menu path without a type, which includes the blank one the look-ups return when nothing
// matches, gives an ordinary child tab.
FormTabType tabTypeOf(const MenuPath &menu)
{
    return menu.pathType ? FormTabTitle::getFormTabType(*menu.pathType) : FormTabType::child;
}

// The form fields of a menu path in sequence order; absent for a menu path without id.
std::shared_ptr<EntityDefinition::FieldList> menuFieldsOf(std::optional<qint64> menuPathId)
{
    std::optional<std::vector<MenuFormField>> read = MenuPathRepository::getMenuFields(menuPathId);
    if (!read)
        return nullptr;
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    for (MenuFormField &field : *read)
        fields->append(std::make_shared<MenuFormField>(std::move(field)));
    return fields;
}

// The form fields of every menu of a list, read with one query: by menu path id, as menuFieldsOf
// reads them one menu at a time.
using FieldsByMenu = std::unordered_map<qint64, std::vector<MenuFormField>>;
// Menu paths that are null or have no id are left out of the query; takeMenuFields later answers
// null for those without an id.
FieldsByMenu menuFieldsOfAll(const MenuPath::PathList &menus)
{
    std::vector<qint64> ids;
    for (const std::shared_ptr<MenuPath> &menu : menus)
        if (menu && menu->id)
            ids.push_back(*menu->id);
    return MenuPathRepository::getMenuFieldsOf(ids);
}

// The fields of one menu out of those read together; absent for a menu path without id.
std::shared_ptr<EntityDefinition::FieldList> takeMenuFields(FieldsByMenu &read, std::optional<qint64> menuPathId)
{
    if (!menuPathId)
        return nullptr;
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (const auto it = read.find(*menuPathId); it != read.end()) {
        for (MenuFormField &field : it->second)
            fields->append(std::make_shared<MenuFormField>(std::move(field)));
        read.erase(it);
    }
    return fields;
}

// A child menu path must say where its entity lives.
const EntityDefinition &childDefinitionOf(const MenuPath &child)
{
    if (!child.entityDefinition || !child.entityDefinition->entityPath)
        throw RecordLoadError(QStringLiteral("The child menu path %1 has no entity definition with an entity path.")
                                  .arg(child.pathCode.value_or(child.pathUrl.value_or(QStringLiteral("(unnamed)")))));
    return *child.entityDefinition;
}

// Compares trimmed, lower-cased paths, so " Orders" and "orders" are the same entity. Builders use
// it to leave out a child menu path that points back at the record's own entity, which would
// otherwise get a tab of itself.
bool isOwnEntity(const EntityDefinition &childDefinition, const EntityDefinition &definition)
{
    return childDefinition.entityPath.value_or(QString()).trimmed().toLower() ==
        definition.entityPath.value_or(QString()).trimmed().toLower();
}

// The cached definition of a menu path replaces the one read with it.
void useCachedDefinition(MenuPath &menu)
{
    if (!menu.id)
        return;
    const auto &cached = CacheState::instance().cachedEntityDefinition;
    const auto found = cached.find(menu.id);
    if (found != cached.end() && found->second)
        menu.entityDefinition = found->second;
}

bool hasFields(const std::shared_ptr<EntityDefinition> &definition)
{
    return definition && definition->formFields && !definition->formFields->isEmpty();
}

// Creates the map on first use, so a null childForms means that no child form has been added yet.
// The Oracle builder relies on null and empty being the same answer.
ChildForms &childFormsOf(FormHeader &document)
{
    if (!document.childForms)
        document.childForms = std::make_shared<ChildForms>();
    return *document.childForms;
}

// The backslash must be escaped first; done last, it would double the backslashes just put before
// % and _. For example "to_Item" becomes "%to\_Item%", where the underscore matches only itself.
// An empty text becomes "%%", which matches any non-null value. The result belongs in a
// likeEscaped condition.
QString likeContains(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The first menu path of a query, read with its stored entity definition (which carries the form
// fields); none when there is none or the database fails.
std::shared_ptr<MenuPath> firstMenuPath(const MenuPathQuery &query)
{
    try {
        const std::optional<std::vector<Value>> rows = MenuPathRepository::findRows(query);
        if (!rows || rows->empty())
            return nullptr;
        return std::make_shared<MenuPath>(MenuPathRepository::menuPathFromRow(rows->front()));
    } catch (const std::exception &error) {
        qCWarning(lcFormRecordTabs).noquote() << "child menu path look-up failed:" << error.what();
        return nullptr;
    }
}

// A child address of the kinds whose child paths name the record's fields ("{{sys_id}}").
QString filledPath(const std::optional<QString> &path, const FormHeader &document)
{
    Value record = document.formData ? *document.formData : Value::object();
    return net::replacePathParamsWithValue(path, &record).value_or(QString());
}

// Makes the address for a child menu path by the parent's kind; a definition without a kind takes
// the default branch. The record's own full address is the start for msDynamics and the default,
// the entity's address for serviceNow, and the instance's host for salesForce. The document must
// have an entity definition.
QString otherChildAddress(const FormHeader &document, const MenuPath &child, const AppInstance *instance)
{
    const EntityDefinition &definition = *document.entityDefinition;
    const QString full = document.fullEntityPathText().value_or(QString());
    switch (definition.entityType.value_or(EntityType::Others)) {
    case EntityType::msDynamics:
        return full + QLatin1Char('/') + child.pathUrlAsChild.value_or(child.pathUrl.value_or(QString()));
    case EntityType::serviceNow: {
        const QString base = net::getFullEntityUrl(instance, &definition).value_or(QString());
        const QString path = filledPath(child.pathUrl, document);
        // A path that begins with a question mark is a query on the entity itself and must not get
        // a slash before it. With sys_id 42, "?parent={{sys_id}}" gives base + "?parent=42", while
        // "notes/{{sys_id}}" gives base + "/notes/42".
        return path.startsWith(QLatin1Char('?')) ? base + path : base + QLatin1Char('/') + path;
    }
    case EntityType::salesForce:
        if (!instance)
            throw RecordLoadError(QStringLiteral("A Salesforce record's child forms need the record's instance."));
        return session::getHostDetails(EntityType::salesForce, instance).value_or(QString()) + QLatin1Char('/') +
            child.moduleApi.value_or(QString()) +
            QLatin1Char('/') + filledPath(child.pathUrl, document);
    default:
        return full + QLatin1Char('/') + child.pathUrl.value_or(QString());
    }
}

// Turns a missing or null text into an empty one, so that a link lacking "rel" or "kind" simply
// fails the comparisons made on it.
QString textOfLink(const Value &link, const char *key) { return recordText(link, key).value_or(QString()); }

// A V2 gateway writes its own host name into its links, which may not be the name the instance
// knows it by (and the instance's credentials go to that name only). A navigation link is taken
// only where the rule keeps it inside the record's own service (that of the address the record
// was read at, else the entity's on the signed-in instance of its kind), read on the record's
// scheme, host and port; a link to another service or server fails the tab.
net::RequestAddress navigationAddress(const FormHeader &document, const QString &link, const QString &key)
{
    std::optional<net::RequestAddress> followed;
    std::optional<QUrl> record;
    if (document.fullEntityPath)
        record = net::RequestAddress::ofHeld(*document.fullEntityPath).url();
    else if (RowAddress::isWhole(document.entityPath.value_or(QString())))
        record = QUrl(document.entityPath->trimmed());
    if (record) {
        // The service root is passed in both places here, where childLinkInService passes the
        // record's own address first. The movedOntoInstance choice is what lets a link with the
        // gateway's other host name through, read on the record's host.
        const QUrl root = ServerLink::serviceRootOf(*record);
        followed = net::RequestAddress::ofServerLink(link, {root, root, ServerLink::OtherHost::movedOntoInstance},
                                                     net::RequestAddress::Use::read);
    } else if (document.entityDefinition) {
        const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(document.entityDefinition->entityType);
        followed = RowAddress::recordAddress(link, *document.entityDefinition, instance.get(), net::RequestAddress::Use::read);
    }
    // Also reached when the document has neither a whole address nor an entity definition, as
    // there is then no service to measure the link against. Unlike childLinkInService, which drops
    // the link, this throws, so that guardedSapNavigationTab can show the reason in the tab's
    // form. The message names only the link's host.
    if (!followed)
        throw RecordLoadError(QStringLiteral("The navigation property %1 links out of the record's service (%2).")
                                  .arg(key, QUrl(link).host()));
    return *followed;
}

// The navigation property's child form carries why its tab could not be made.
void markFailedTab(const std::shared_ptr<FormHeader> &document, const QString &key, const Value &value,
                   const QString &why)
{
    const QString tabName = key.startsWith(QLatin1String("to_")) ? key.mid(3) : key;
    std::optional<QString> uri;
    if (const Value *deferred = value::find(value, "__deferred"))
        uri = recordText(*deferred, "uri");
    const EntityDefinition *parent = document->entityDefinition.get();
    auto definition = std::make_shared<EntityDefinition>(uri, parent ? parent->entityModule : std::nullopt,
                                                         parent ? parent->entityType : std::nullopt,
                                                         EntityHierarchyType::child, tabName);
    std::shared_ptr<FormHeader> child = FormHeader::withEntity(uri, definition);
    child->status = FormHeaderStatus::loadingFailed;
    child->statusMessage = why;
    childFormsOf(*document).insert(tabName, std::move(child));
}

// Runs one navigation property on its own, so that a failure marks that property's form and leaves
// the other tabs alone. Everything is taken by value because the task is detached: the coroutine
// must own the session, document, key and value and not refer to the caller's loop variables.
QCoro::Task<void> guardedSapNavigationTab(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document, QString key,
                                          Value value)
{
    try {
        // The arguments are copied, not moved, because the catch block still needs the document,
        // key and value after a failure.
        QCoro::Task<void> handler = addSapNavigationTab(session, document, key, value);
        co_await std::move(handler);
    } catch (const std::exception &error) {
        qCWarning(lcFormRecordTabs).noquote() << "navigation tab" << key << "failed:" << error.what();
        markFailedTab(document, key, value, QString::fromStdString(error.what()));
        task::reportUnhandled(error);
    }
}

} // namespace

// Looks for the name in the path URL first and in the path code only if that finds nothing, both
// times under the given parent. The match is a contained one, so "Lines" also finds a path holding
// "OrderLines". The result is not null: no match gives a blank MenuPath, and callers test its id
// to tell.
std::shared_ptr<MenuPath> findChildMenuPath(const QString &name, const QString &parentPath)
{
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    const Value like = value::fromQString(likeContains(name));
    const Condition underParent = Condition::likeEscaped(Column::parentPathUrl, value::fromQString(likeContains(parentPath)));
    std::shared_ptr<MenuPath> found = firstMenuPath({Condition::likeEscaped(Column::pathUrl, like), underParent});
    if (!found)
        found = firstMenuPath({Condition::likeEscaped(Column::pathCode, like), underParent});
    return found ? found : std::make_shared<MenuPath>();
}

// Unlike findChildMenuPath this needs the exact URL and parent URL, so the key is passed with its
// "to_" prefix still on. No match again gives a blank menu path and not null.
std::shared_ptr<MenuPath> findChildMenuPathForSap(const QString &path, const QString &parentPath)
{
    std::shared_ptr<MenuPath> found = firstMenuPath(MenuPathQuery::byUrl(path).where(MenuPathQuery::Condition::equals(
        MenuPathQuery::Column::parentPathUrl, value::fromQString(parentPath))));
    return found ? found : std::make_shared<MenuPath>();
}

// Does nothing for a document without a definition or kind, which lets the builders called below
// use the entity definition unchecked. There is no co_await in the body. The SAP builder gets the
// shared session pointer because its detached tasks must keep the session alive; the others need
// it only during the call. Only the default branch uses the instance.
QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                                                   std::shared_ptr<AppInstance> instance)
{
    if (!document || !document->entityDefinition || !document->entityDefinition->entityType)
        co_return;
    switch (*document->entityDefinition->entityType) {
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
        setCloudFormTabTitlesForSap(session, document);
        break;
    case EntityType::local:
        LocalTableLoader::setCloudFormTabTitlesForLocal(*session, document);
        break;
    case EntityType::oracleCloud:
    case EntityType::oracleEBS:
    case EntityType::oracleCloudSimilar:
        setCloudFormTabTitlesForOracle(*session, document);
        break;
    default:
        setCloudFormTabTitlesForOtherEntities(*session, document, instance);
        break;
    }
    co_return;
}

void setCloudFormTabTitlesForOtherEntities(FormSession &session, const std::shared_ptr<FormHeader> &document,
                                           const std::shared_ptr<AppInstance> &instance)
{
    session.resetTabTitles();
    session.addTabTitle(kBasics);
    const EntityDefinition &definition = *document->entityDefinition;
    if (document->menuPath && document->menuPath->childMenus) {
        const MenuPath::PathList children = *document->menuPath->childMenus;
        // Reads the fields of all children before the loop, so the number of queries does not grow
        // with the number of child menu paths.
        FieldsByMenu childFields = menuFieldsOfAll(children);
        for (const std::shared_ptr<MenuPath> &child : children) {
            if (!child)
                continue;
            if (isOwnEntity(childDefinitionOf(*child), definition))
                continue;
            if (!child->restTableName)
                throw RecordLoadError(QStringLiteral("The child menu path %1 has no table name for its tab.")
                                          .arg(child->pathCode.value_or(QString())));
            session.addTabTitle(*child->restTableName, tabTypeOf(*child));
            std::shared_ptr<EntityDefinition::FieldList> fields = takeMenuFields(childFields, child->id);
            if (child->entityDefinition && fields && !fields->isEmpty()) {
                auto names = std::make_shared<EntityDefinition::OptionalTexts>();
                for (const auto &field : std::as_const(*fields))
                    names->append(field->name);
                // The names are written to the child menu path's own definition, while the tab
                // gets a separate new definition made below. Later users of the menu path
                // therefore see the names as well.
                child->entityDefinition->elementNames = names;
            }
            const QString address = otherChildAddress(*document, *child, instance.get());
            auto childDefinition = std::make_shared<EntityDefinition>(
                address, definition.entityModule, definition.entityType, EntityHierarchyType::child,
                child->entityDefinition->entityName, fields);
            // The title above is the child's table name, but the form is filed under its path
            // code. Code that looks the form up needs the path code.
            childFormsOf(*document).insert(child->pathCode.value_or(QString()),
                                           FormHeader::withEntity(address, childDefinition));
        }
    }
    setFormTabFromFormData(session, document);
    session.addTabTitle(kActions);
}

// Each array in the record becomes a tab filled with the rows that came with it. A record {"id":
// 7, "lines": [a, b]} gives one tab "lines" whose form data is {"items": [a, b]}; "id" is passed
// over. A record that is absent or not an object adds no tabs.
void setFormTabFromFormData(FormSession &session, const std::shared_ptr<FormHeader> &document)
{
    if (!document->formData || !document->formData->is_object())
        return;
    const EntityDefinition &definition = *document->entityDefinition;
    const QString parentPath = definition.entityPath.value_or(QString());
    const Value record = *document->formData;
    for (const auto &entry : record.items()) {
        if (!entry.value().is_array())
            continue;
        const QString key = QString::fromStdString(entry.key());
        const std::shared_ptr<MenuPath> menu = findChildMenuPath(key, parentPath);
        // For an entity whose path type is DATA, only arrays with a stored menu path get a tab.
        // For other entities an unknown array is shown too, with an empty field list.
        if (definition.pathType == QLatin1String("DATA") && !menu->id)
            continue;
        session.addTabTitle(key, tabTypeOf(*menu));
        useCachedDefinition(*menu);
        std::shared_ptr<EntityDefinition> childDefinition;
        if (hasFields(menu->entityDefinition)) {
            childDefinition = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*menu->entityDefinition));
        } else {
            childDefinition = std::make_shared<EntityDefinition>(key, definition.entityModule, definition.entityType);
            std::shared_ptr<EntityDefinition::FieldList> fields =
                menu->id && *menu->id > 0 ? menuFieldsOf(menu->id) : nullptr;
            childDefinition->formFields = fields ? fields : std::make_shared<EntityDefinition::FieldList>();
        }
        // Set after both branches because a definition copied from the menu path still carries
        // that path's own address, hierarchy type and name. Here the tab must answer to the
        // record's key.
        childDefinition->entityPath = key;
        childDefinition->entityHierarchyType = EntityHierarchyType::child;
        childDefinition->entityName = key;
        Value lines = Value::object();
        // The array is wrapped under "items" so that the child form's data is an object and not a
        // bare array.
        lines["items"] = entry.value();
        FormHeader::AllParams params;
        params.entityPath = key;
        params.entityDefinition = childDefinition;
        params.addedFromHeaderData = true;
        params.formData = std::make_shared<Value>(std::move(lines));
        childFormsOf(*document).insert(key, FormHeader::allParams(std::move(params)));
    }
}

void recordAction(FormHeader &document, const Value &link)
{
    auto action = std::make_shared<FormEntityAction>();
    action->name = recordText(link, "name");
    action->link = recordText(link, "href");
    action->kind = recordText(link, "kind");
    action->actionType = recordText(link, "actionType");
    addRecordAction(document, std::move(action));
}

// Keeps one action per name, comparing trimmed names without regard to case, and the first one
// stays: after "Submit", a later " submit " is dropped. Actions without a name all compare as
// empty, so only the first of those is kept. This lets the link walks below run over the same
// links more than once without doubling the actions.
void addRecordAction(FormHeader &document, std::shared_ptr<FormEntityAction> action)
{
    if (!action)
        return;
    if (!document.formEntityActions)
        document.formEntityActions = std::make_shared<FormHeader::EntityActions>();
    const QString wanted = action->name.value_or(QString()).trimmed();
    for (const auto &known : std::as_const(*document.formEntityActions)) {
        if (known && known->name.value_or(QString()).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return;
    }
    // An action that has a header is also written into the record's "links", creating the form
    // data or the array if missing. A "links" value of another type is left untouched, and the
    // action is then only in the list. Actions made by recordAction are given no header here, as
    // they come from those links already.
    if (action->actionHeader) {
        if (!document.formData)
            document.formData = std::make_shared<Value>(Value::object());
        if (document.formData->is_object()) {
            Value &links = (*document.formData)["links"];
            if (links.is_null())
                links = Value::array();
            if (links.is_array())
                links.push_back(action->actionHeader->toLink());
        }
    }
    document.formEntityActions->push_back(std::move(action));
}

void recordActions(FormHeader &document)
{
    const Value *links = document.formData ? value::find(*document.formData, "links") : nullptr;
    if (!links || !links->is_array())
        return;
    // Walks a copy, because addRecordAction can append to this same array, and growing an array
    // while iterating over it would invalidate the loop.
    const Value walked = *links;
    for (const Value &link : walked) {
        if (link.is_object() && link.contains("kind") && textOfLink(link, "rel") == QLatin1String("action"))
            recordAction(document, link);
    }
}

// Finds the address of the child collection with the given name, which must already be lower-case
// as only the link's name is lowered here. On the way it records the action links it passes, which
// is why the loop does not stop at a match. If several links share the name, the last one decides.
// Nullopt means no such link, or one that childLinkInService refused.
std::optional<net::RequestAddress> getFullLinkFromRestDataForOraCloud(FormHeader &document, const QString &lowerName)
{
    const Value *links = document.formData ? value::find(*document.formData, "links") : nullptr;
    if (!links || !links->is_array())
        return std::nullopt;
    const Value walked = *links;
    std::optional<net::RequestAddress> found;
    for (const Value &link : walked) {
        if (!link.is_object() || !link.contains("kind"))
            continue;
        const QString kind = textOfLink(link, "kind");
        const QString rel = textOfLink(link, "rel");
        if (kind == QLatin1String("collection") && rel == QLatin1String("child")) {
            if (textOfLink(link, "name").toLower() == lowerName)
                found = childLinkInService(document, recordText(link, "href"));
        } else if (kind == QLatin1String("item") && rel == QLatin1String("self")) {
            continue;
        } else if (rel == QLatin1String("action")) {
            recordAction(document, link);
        }
    }
    return found;
}

void addOtherChildMenuTabForSapAndOracle(FormSession &session, const std::shared_ptr<FormHeader> &document)
{
    if (!document->menuPath || !document->menuPath->childMenus || document->menuPath->childMenus->isEmpty())
        return;
    const EntityDefinition &definition = *document->entityDefinition;
    const MenuPath::PathList children = *document->menuPath->childMenus;
    for (const std::shared_ptr<MenuPath> &child : children) {
        if (!child)
            continue;
        // This check must come before useCachedDefinition, since it judges the definition that was
        // read with the menu path and the reference it uses would not outlast the swap.
        if (isOwnEntity(childDefinitionOf(*child), definition))
            continue;
        useCachedDefinition(*child);
        const std::shared_ptr<EntityDefinition> source = child->entityDefinition;
        // A child shown in the main form gets no tab title of its own, but its child form is still
        // made and filed below.
        if (child->asChildShowInMain.value_or(0) != 1)
            session.addTabTitle(child->pathCode.value_or(QString()), tabTypeOf(*child));
        std::shared_ptr<EntityDefinition> childDefinition;
        // With stored fields the definition is copied and keeps its own path and permissions.
        // Without them a new one is built from the menu path, taking module and kind from the
        // parent and the four permissions from the menu path, where an absent permission stays
        // absent.
        if (hasFields(source)) {
            childDefinition = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*source));
            childDefinition->entityHierarchyType = EntityHierarchyType::child;
        } else {
            childDefinition = std::make_shared<EntityDefinition>(
                child->pathUrl, definition.entityModule, definition.entityType, EntityHierarchyType::child,
                source ? source->entityName : std::nullopt, source ? source->formFields : nullptr);
            auto flag = [](const std::optional<qint64> &allowed) {
                return allowed ? std::optional<int>(static_cast<int>(*allowed)) : std::nullopt;
            };
            childDefinition->allowGet = flag(child->allowGet);
            childDefinition->allowPost = flag(child->allowPost);
            childDefinition->allowPatch = flag(child->allowPatch);
            childDefinition->allowDelete = flag(child->allowDelete);
        }
        const QString pathUrl = child->pathUrl.value_or(QString());
        const qsizetype dash = pathUrl.lastIndexOf(QLatin1Char('-'));
        // The link's name is the part after the last dash of the path URL: "orders-Lines" looks
        // for "lines", and a URL without a dash is used whole. This undoes the parent-dash-child
        // form that setFormTabFromFormDataForOracle builds for its look-up. Lower-casing is
        // required by getFullLinkFromRestDataForOraCloud.
        const QString linkName = (dash >= 0 ? pathUrl.mid(dash + 1) : pathUrl).toLower();
        FormHeader::AllParams params;
        params.entityPath = child->pathUrl;
        params.entityDefinition = childDefinition;
        if (const std::optional<net::RequestAddress> link = getFullLinkFromRestDataForOraCloud(*document, linkName))
            params.fullEntityPath = link->held();
        childFormsOf(*document).insert(child->pathCode.value_or(QString()), FormHeader::allParams(std::move(params)));
        // The next useCachedDefinition for this menu path finds this definition. The cache and the
        // tab just made hold the same object, so a later change to the tab's definition is seen
        // through the cache as well.
        if (child->id)
            CacheState::instance().cachedEntityDefinition[child->id] = childDefinition;
    }
}

// Makes a tab for each child collection link of the record and records its action links in
// passing. With onlyDefined set, or for a DATA entity, a link without a stored menu path is
// skipped. A link that childLinkInService refuses is skipped before any look-up, so it leaves
// neither a title nor a form.
void setFormTabFromFormDataForOracle(FormSession &session, const std::shared_ptr<FormHeader> &document, bool onlyDefined)
{
    const Value *links = document->formData ? value::find(*document->formData, "links") : nullptr;
    if (!links || !links->is_array())
        return;
    const EntityDefinition &definition = *document->entityDefinition;
    const QString parentPath = definition.entityPath.value_or(QString());
    const Value walked = *links;
    for (const Value &link : walked) {
        if (!link.is_object() || !link.contains("kind"))
            continue;
        const QString kind = textOfLink(link, "kind");
        const QString rel = textOfLink(link, "rel");
        if (kind == QLatin1String("collection") && rel == QLatin1String("child")) {
            const QString childName = textOfLink(link, "name");
            const std::optional<net::RequestAddress> address = childLinkInService(*document, recordText(link, "href"));
            if (!address)
                continue;
            const QString href = address->text();
            // Menu paths of these children are looked up as parent, dash, child, so "orders" and
            // "lines" give "orders-lines". For oracleCloudSimilar the child's name alone is used.
            const QString childPath = definition.entityType == EntityType::oracleCloudSimilar
                ? childName
                : parentPath + QLatin1Char('-') + childName;
            const std::shared_ptr<MenuPath> menu = findChildMenuPath(childPath, parentPath);
            if ((onlyDefined || definition.pathType == QLatin1String("DATA")) && !menu->id)
                continue;
            session.addTabTitle(childName, tabTypeOf(*menu));
            useCachedDefinition(*menu);
            std::shared_ptr<EntityDefinition> childDefinition;
            if (hasFields(menu->entityDefinition)) {
                childDefinition = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*menu->entityDefinition));
            } else {
                childDefinition = std::make_shared<EntityDefinition>(href, definition.entityModule, definition.entityType);
                childDefinition->formFields = menuFieldsOf(menu->id);
            }
            // Replaces the address copied from a stored definition with the one for this very
            // record; otherwise the tab would describe the menu path's general address and name.
            childDefinition->entityPath = href;
            childDefinition->entityHierarchyType = EntityHierarchyType::child;
            childDefinition->entityName = childName;
            FormHeader::AllParams params;
            // The tab is read at the address the rule made, with the kind's row limit; its text
            // names the tab's entity.
            params.entityPath = href;
            params.fullEntityPath = FormDataShaping::childAddressWithLimit(*address, definition.entityType);
            params.entityDefinition = childDefinition;
            childFormsOf(*document).insert(childName, FormHeader::allParams(std::move(params)));
        } else if (kind == QLatin1String("item") && rel == QLatin1String("self")) {
            continue;
        } else if (rel == QLatin1String("action")) {
            recordAction(*document, link);
        }
    }
}

void setCloudFormTabTitlesForOracle(FormSession &session, const std::shared_ptr<FormHeader> &document)
{
    session.resetTabTitles();
    session.addTabTitle(kBasics);
    const SettingsState &settings = SettingsState::instance();
    const bool onlyDefined = document->entityDefinition->entityType == EntityType::oracleCloudSimilar
        ? settings.showOnlyDefinedTabsForEbs
        : settings.showOnlyDefinedTabsForOracle;
    addOtherChildMenuTabForSapAndOracle(session, document);
    // Tabs defined by child menu paths take precedence: the record's links are turned into tabs
    // only when no child form exists. This function does not clear childForms, so forms already on
    // the document count too. The menu tabs must therefore be tried first.
    if (!document->childForms || document->childForms->empty())
        setFormTabFromFormDataForOracle(session, document, onlyDefined);
    // The action links are the record's actions whichever way its tabs were found.
    recordActions(*document);
    session.addTabTitle(kActions);
}

// Takes each object property that starts with "to_" and holds "__deferred", such as {"to_Items":
// {"__deferred": {"uri": "..."}}}, and makes a tab from its link. A "to_" value without
// "__deferred" is passed over. Tabs from child menu paths follow.
void setCloudFormTabTitlesForSap(const std::shared_ptr<FormSession> &session, const std::shared_ptr<FormHeader> &document)
{
    session->resetTabTitles();
    session->addTabTitle(kBasics);
    if (document->formData && document->formData->is_object()) {
        const Value record = *document->formData;
        for (const auto &entry : record.items()) {
            const QString key = QString::fromStdString(entry.key());
            if (!entry.value().is_object() || !key.startsWith(QLatin1String("to_")) || !entry.value().contains("__deferred"))
                continue;
            // A QCoro task starts running when it is called, and addSapNavigationTab has no
            // suspension point, so these titles are added before the menu tabs and Actions.
            // Putting a real wait into addSapNavigationTab would let its title arrive after
            // Actions.
            task::detach(guardedSapNavigationTab(session, document, key, entry.value()));
        }
    }
    addOtherChildMenuTabForSapAndOracle(*session, document);
    session->addTabTitle(kActions);
}

// Checks come first and the title later: a missing document, a blank link or a link out of the
// service throws before anything is added to the session. The exception is meant for
// guardedSapNavigationTab, which turns it into a failed child form. The "to_" prefix is dropped
// for the title and the form's key but kept for the menu look-up.
QCoro::Task<void> addSapNavigationTab(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document, QString key,
                                      Value value)
{
    if (!document || !document->entityDefinition)
        throw RecordLoadError(QStringLiteral("The navigation property %1 has no document to belong to.").arg(key));
    const EntityDefinition &definition = *document->entityDefinition;
    const QString tabName = key.startsWith(QLatin1String("to_")) ? key.mid(3) : key;
    const Value *deferred = value::find(value, "__deferred");
    std::optional<QString> uri = deferred ? recordText(*deferred, "uri") : std::nullopt;
    if (!uri || uri->trimmed().isEmpty())
        throw RecordLoadError(QStringLiteral("The navigation property %1 names no address.").arg(key));
    const net::RequestAddress address = navigationAddress(*document, uri->trimmed(), key);
    // From here on the text is that of the accepted address, not the link as the server wrote it,
    // so the definition and form name the host that is really read.
    uri = address.text();

    const std::shared_ptr<MenuPath> menu = findChildMenuPathForSap(key, definition.entityPath.value_or(QString()));
    std::shared_ptr<EntityDefinition::FieldList> fields = menuFieldsOf(menu->id);
    // Without a stored menu path the id is absent and the fields are null, so this is skipped and
    // the tab is made with no field list.
    if (menu->entityDefinition && fields && !fields->isEmpty()) {
        menu->entityDefinition->formFields = fields;
        auto names = std::make_shared<EntityDefinition::OptionalTexts>();
        for (const auto &field : std::as_const(*fields))
            names->append(field->name);
        menu->entityDefinition->elementNames = names;
    }
    session->addTabTitle(tabName, tabTypeOf(*menu));
    auto childDefinition = std::make_shared<EntityDefinition>(uri, definition.entityModule, definition.entityType,
                                                              EntityHierarchyType::child, tabName, fields);
    // The tab is read at the address the rule made, held by the tab; its text names its entity.
    const std::shared_ptr<FormHeader> tab = FormHeader::withEntity(uri, childDefinition);
    tab->fullEntityPath = FormDataShaping::childAddressWithLimit(address, definition.entityType);
    childFormsOf(*document).insert(tabName, tab);
    co_return;
}

} // namespace FormRecordTabs
