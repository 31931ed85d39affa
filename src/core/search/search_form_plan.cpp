/*
 * Works out the search form of an entity as plain data: where its fields come from, how they are
 * grouped, and which control and list each one gets. The order matters: settle the definition's
 * fields first, then await prepareLists so that the lists reach CacheState, and only then ask
 * controlFor, which reads that cache and starts no look-up itself. Asked too early, it answers a
 * search field where a select was possible. The look-ups are coroutines, so they take their
 * arguments by value to keep them alive while suspended.
 */
#include "core/search/search_form_plan.h"

#include "core/foundation/enum_text.h"
#include "core/db/local_data_repository.h"
#include "core/form/pending_values.h"
#include "core/lov/lov_cloud.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/entity_address.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSearchFormLists, "pontum.search.form")

#include <algorithm>

namespace SearchFormPlan {
namespace {

// One look-up of the kind's own lists; a failure is logged and answers null so the others go on.
QCoro::Task<Value> kindListOrNull(LovCloud lists, QString name, std::optional<QString> path,
                                  std::optional<QString> label, std::optional<EntityType> kind)
{
    try {
        auto lookUp = lists.findLOVValue(std::move(name), std::move(path), std::move(label), kind);
        const std::optional<Value> list = co_await std::move(lookUp);
        // A list that was not found and a look-up that failed both come out as a null Value, so
        // callers cannot tell them apart; only the log line marks the failure.
        co_return list ? *list : Value();
    } catch (const std::exception &error) {
        qCWarning(lcSearchFormLists) << "list of values of the kind not loaded:" << error.what();
        co_return Value();
    }
}

// SAP documents need the goods-movement lists and the plants, one after the other.
QCoro::Task<void> fetchRequiredLovsForSap(LovCloud lists)
{
    const std::pair<const char *, std::optional<EntityType>> wanted[] = {
        {"GoodsMovementType", std::nullopt}, {"GoodsMovementCode", std::nullopt}, {"Plant", EntityType::sapHanaCloud}};
    // The answers are dropped, since the look-ups are made for the lists they leave in the cache.
    // A failed one cannot end the loop, because kindListOrNull turns the exception into null.
    for (const auto &[name, kind] : wanted) {
        auto lookUp = kindListOrNull(lists, QString::fromLatin1(name), std::nullopt, std::nullopt, kind);
        co_await std::move(lookUp);
    }
}

// Oracle Cloud inventory documents need their transaction types and organisation lists; they are
// fetched again only while no transaction type has been collected.
QCoro::Task<void> fetchRequiredLovForOracleCloud(LovCloud lists, QString entityPath)
{
    // prepareLists comes here only while this list is empty. Failures are swallowed further down,
    // so a run that collects nothing leaves it empty and the next prepareLists fetches again.
    CacheState::instance().inventoryTransactionTypes = QStringList();
    struct Wanted {
        const char *key;
        const char *name;
        bool withPath;
        const char *label;
    };
    std::vector<Wanted> wanted;
    // The path "shipments" gives eight look-ups with the action codes first; any other path gives
    // the seven below.
    if (entityPath == QLatin1String("shipments"))
        wanted.push_back({"actionCode", "ActionCode", true, nullptr});
    wanted.insert(wanted.end(), {{"transactionTypeData", "TransactionType", true, nullptr},
                                 {"organizationList", "OrganizationCode", false, "OrganizationCode"},
                                 {"subInventoryList", "Subinventory", false, nullptr},
                                 {"organizationId", "OrganizationId", false, "OrganizationCode"},
                                 {"organizationName", "OrganizationName", false, "OrganizationName"},
                                 {"subInventoryCode", "SubinventoryCode", true, nullptr},
                                 {"transferSubInventory", "TransferSubinventory", true, nullptr}});
    std::vector<std::pair<QString, QCoro::Task<Value>>> pending;
    // A missing path or label must go out as nullopt, not as an empty string. OrganizationCode,
    // for example, is asked for without a path but with a label, TransactionType with the path and
    // no label.
    for (const Wanted &w : wanted) {
        std::optional<QString> path;
        if (w.withPath)
            path = entityPath;
        std::optional<QString> label;
        if (w.label)
            label = QString::fromLatin1(w.label);
        // Every task is created before the batch is awaited, and a QCoro task starts running when
        // it is created, so these look-ups can overlap, unlike the SAP ones.
        pending.emplace_back(QString::fromLatin1(w.key),
                             kindListOrNull(lists, QString::fromLatin1(w.name), path, label, EntityType::oracleCloud));
    }
    auto all = form::getAllFutureValues(std::move(pending));
    co_await std::move(all);
}

std::shared_ptr<Value> cachedListUnder(const QString &key)
{
    const auto &cache = CacheState::instance().lovMapValues;
    const auto it = cache.find(key);
    if (it == cache.end())
        return nullptr;
    // Hands out a copy, so the plan's list stays valid when the cache map changes later. Null
    // means "not cached", which is different from a cached list that is empty.
    return std::make_shared<Value>(it.value());
}

bool lovEntryForKind(const QString &name, std::optional<EntityType> kind)
{
    for (const auto &entry : CacheState::instance().lovList) {
        if (!entry || entry->formFieldName != name || !entry->type)
            continue;
        // Without a kind nothing can match, so such an entity gets no select by field name. Only
        // the entry's type is trimmed before comparing; its field name must match exactly.
        if (kind && toValue(*kind) == entry->type->trimmed())
            return true;
    }
    return false;
}

QString planGroupTitle(const QString &name)
{
    // "SHIP TO" becomes "Ship to", and "DEFAULT" becomes "Default".
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1).toLower();
}

} // namespace

FieldControl controlFor(const MenuFormField &field, std::optional<EntityType> kind, const AppInstance *instance)
{
    const CacheState &cache = CacheState::instance();
    const QString rawName = field.name.value_or(QString());
    const QString name = rawName.trimmed();
    FieldControl plan;
    plan.label = field.label && !field.label->isEmpty() ? *field.label : rawName;
    plan.required = field.isRequiredInSearch.value_or(false) ||
                    (kind == EntityType::oracleCloudSimilar &&
                     (name == QLatin1String("organizationId") || name == QLatin1String("orgId")));

    // Both the name and its list must be cached for this rule to apply. Once it does, it is final:
    // with no list entry of this kind the field stays a search field, whatever its select path or
    // input type says.
    if (cache.lovFieldNames.contains(name) && cache.lovMapValues.contains(name)) {
        if (lovEntryForKind(name, kind)) {
            plan.control = Control::select;
            plan.selectList = cachedListUnder(name);
        }
        return plan;
    }
    // A select path is also final. With instance code "A1", code "items" and name "itemId", the
    // keys tried are "A1-items-itemId" and then "items-itemId", so a list loaded for one instance
    // wins over a shared one. When neither is cached the field stays a search field, even if its
    // input type is select.
    if (field.selectPathCode && !field.selectPathCode->isEmpty()) {
        const QString code = *field.selectPathCode;
        if (instance && instance->instanceCode) {
            if (auto list = cachedListUnder(*instance->instanceCode + QLatin1Char('-') + code + QLatin1Char('-') + rawName)) {
                plan.control = Control::select;
                plan.selectList = std::move(list);
                return plan;
            }
        }
        if (auto list = cachedListUnder(code + QLatin1Char('-') + rawName)) {
            plan.control = Control::select;
            plan.selectList = std::move(list);
        }
        return plan;
    }
    // A select without a select path or a cached list keeps its control but has a null selectList,
    // which the form must be ready for.
    if (field.inputType == InputType::select) {
        plan.control = Control::select;
        return plan;
    }
    if (field.inputType == InputType::switchField) {
        // Overrides the required mark set above, so a switch that reaches this rule is never
        // required, even when the field asks for it.
        plan.control = Control::switchField;
        plan.required = false;
    }
    return plan;
}

std::vector<Group> groups(const std::vector<std::shared_ptr<MenuFormField>> &fields)
{
    static const QString defaultGroup = QStringLiteral("DEFAULT");
    // Created up front, so the default group is first even when a later field is the first to use
    // it, and is present, possibly empty, when no field does.
    std::vector<Group> list{{defaultGroup, planGroupTitle(defaultGroup), {}}};
    for (const auto &field : fields) {
        if (!field)
            continue;
        QString name = field->fieldGroup.value_or(QString()).trimmed();
        if (name.isEmpty())
            name = defaultGroup;
        // Names are compared with case, so "Lines" and "LINES" form two groups although both get
        // the title "Lines".
        auto it = std::find_if(list.begin(), list.end(), [&](const Group &g) { return g.name == name; });
        if (it == list.end()) {
            list.push_back({name, planGroupTitle(name), {}});
            // push_back may reallocate the vector and invalidate iterators, so the position is
            // taken again from the end.
            it = list.end() - 1;
        }
        it->fields.push_back(field);
    }
    return list;
}

void takeStoredFields(EntityDefinition &definition, const MenuPath *menuPath)
{
    // Fields already present win over stored ones, so a second call after a successful one changes
    // nothing.
    if ((definition.formFields && !definition.formFields->isEmpty()) || !menuPath || !menuPath->id)
        return;
    std::optional<std::vector<MenuFormField>> read = MenuPathRepository::getMenuFields(menuPath->id);
    if (!read)
        return;
    // Builds a new list and assigns it instead of appending to the old one, so a definition that
    // was copied from another does not alter the list they may share.
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    for (MenuFormField &field : *read)
        fields->append(std::make_shared<MenuFormField>(std::move(field)));
    definition.formFields = fields;
}

std::shared_ptr<EntityDefinition> definitionWithStoredFields(const MenuPath &menuPath)
{
    if (!menuPath.entityDefinition)
        return nullptr;
    auto definition = std::make_shared<EntityDefinition>(*menuPath.entityDefinition);
    takeStoredFields(*definition, &menuPath);
    return definition;
}

std::vector<std::shared_ptr<MenuFormField>> fieldsFromElementNames(const EntityDefinition &definition)
{
    std::vector<std::shared_ptr<MenuFormField>> fields;
    if (!definition.elementNames)
        return fields;
    for (const auto &name : *definition.elementNames) {
        // Blank names are skipped because they would give a field that no search could address.
        if (!name || name->trimmed().isEmpty())
            continue;
        auto field = std::make_shared<MenuFormField>(*name);
        field->inputType = InputType::searchField;
        fields.push_back(std::move(field));
    }
    return fields;
}

std::optional<QString> deferredListAddress(const MenuFormField &field, const AppInstance *instance,
                                          const EntityDefinition *definition)
{
    const QString path = field.lovHrefPath.value_or(QString()).trimmed();
    if (path.isEmpty())
        return std::nullopt;
    // A query-language kind selects every field of the named object: net::getLovSearchUrl.
    return net::getLovSearchUrl(instance, definition, path);
}

QCoro::Task<int> prepareLists(std::shared_ptr<AppInstance> instance, std::shared_ptr<EntityDefinition> definition,
                              std::shared_ptr<MenuPath> menuPath, std::vector<std::shared_ptr<MenuFormField>> fields)
{
    int found = 0;
    if (!definition)
        co_return found;
    const std::optional<EntityType> kind = definition->entityType;
    const QString entityPath = definition->entityPath.value_or(QString()).trimmed();
    const QString prefix = menuPath ? menuPath->pathPreFix.value_or(QString()) : QString();
    // Prefix "v1" and entity path "orders" give "v1/orders"; without a prefix the path stands
    // alone, with no leading slash.
    const QString listPath = prefix.isEmpty() ? entityPath : prefix + QLatin1Char('/') + entityPath;
    const CacheState &cache = CacheState::instance();
    for (const auto &field : fields) {
        if (!field || !field->name)
            continue;
        const QString name = field->name->trimmed();
        std::optional<QCoro::Task<std::optional<Value>>> lookUp;
        const LovCloud lists(instance, definition, menuPath);
        if (field->selectPathCode && !field->selectPathCode->trimmed().isEmpty() && field->inputType == InputType::select) {
            const QString code = field->selectPathCode->trimmed();
            const Value where{{"path_code", toStd(code)}, {"type", toStd(kind ? toValue(*kind) : QString())}};
            const std::vector<MenuPath> paths =
                LocalDataRepository::searchRecordsAsObjects<MenuPath>(where, QStringLiteral("menu_path"), Value::object(), true);
            // Only the presence of a row counts, its content is not used. A code without a stored
            // menu path of this kind is passed over and not counted as found.
            if (paths.empty())
                continue;
            const QString dbField = field->selectPathCodeFieldName.value_or(QString()).trimmed();
            const QString label = field->selectPathCodeFieldLabel.value_or(QString()).trimmed();
            // An empty database field or label falls back to the field's own name, so a select
            // path with nothing but a code still gives a complete look-up.
            lookUp = LovCloud(lists).getLovValueFromPathCode(dbField.isEmpty() ? name : dbField,
                                                             prefix.isEmpty() ? code : prefix + QLatin1Char('/') + code,
                                                             label.isEmpty() ? name : label, name,
                                                             instance ? instance->instanceCode : std::nullopt);
        } else if (cache.lovFieldNames.contains(name) && lovEntryForKind(name, kind)) {
            lookUp = LovCloud(lists).findLOVValue(name, listPath, std::nullopt, kind);
        } else {
            continue;
        }
        try {
            // A failure inside the look-up is rethrown here, so catching around this await is
            // enough to keep one bad list from ending the loop.
            const std::optional<Value> list = co_await std::move(*lookUp);
            if (list)
                ++found;
        } catch (const std::exception &error) {
            qCWarning(lcSearchFormLists) << "list of values of" << name << "not loaded:" << error.what();
        }
    }
    const LovCloud kindLists(instance, definition, menuPath);
    CacheState &state = CacheState::instance();
    if (kind == EntityType::sapHanaCloud) {
        auto sap = fetchRequiredLovsForSap(kindLists);
        co_await std::move(sap);
    } else if (kind == EntityType::oracleCloudSimilar) {
        // Turns an absent list into a present, empty one, while types already collected are kept.
        if (!state.ebsInventoryTransactionTypes || state.ebsInventoryTransactionTypes->isEmpty())
            state.ebsInventoryTransactionTypes = QStringList();
    } else if (kind == EntityType::oracleCloud && state.inventoryTransactionTypes.isEmpty()) {
        auto oracle = fetchRequiredLovForOracleCloud(kindLists, entityPath);
        co_await std::move(oracle);
    }
    co_return found;
}

Value displayTypeChoices()
{
    return Value{{"TABLE", "Table"}, {"LIST", "List"}, {"TILE", "Tile"}};
}

std::optional<SearchResultDisplayType> displayTypeOf(const QString &text)
{
    // Keeps only the part after the last dot, so "DisplayType.list" and " List " both give LIST;
    // empty text matches nothing.
    const QString t = text.trimmed().section(QLatin1Char('.'), -1).toUpper();
    if (t == QLatin1String("TABLE"))
        return SearchResultDisplayType::TABLE;
    if (t == QLatin1String("LIST"))
        return SearchResultDisplayType::LIST;
    if (t == QLatin1String("TILE"))
        return SearchResultDisplayType::TILE;
    return std::nullopt;
}

} // namespace SearchFormPlan
