/*
 * Prepares a new document from selected result rows and returns a form controller over it.
 * createFormHeaderDetailsForPost admits one preparation at a time and turns exceptions into a
 * message, while prepare does the work: it resolves the target menu, builds the lines, merges
 * lines from a registered override, adds the tabs and their links and looks up the lists of
 * values. The order matters, since the tabs read the finished lines and the links are made from
 * the tabs. Resolved targets are kept in the menu path cache and shared between posts, so changes
 * to a target's definition outlast the call.
 */
#include "core/search/post_form_builder.h"

#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/lov/lov_cloud.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/entity_address.h"
#include "core/search/new_document_tabs.h"
#include "core/search/search_openers.h"
#include "core/session/default_value_tokens.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"

#include <QLoggingCategory>

#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcPostForm, "pontum.search.post")

namespace PostOverrides {
namespace {
// The slot holds a plain pointer, so a registered override has to outlive the preparations that
// call it, including the time they are suspended.
ServiceSlot<PostOverride *> g_postOverride("lines of a posted document");
} // namespace

PostOverride *set(PostOverride *postOverride)
{
    return g_postOverride.set(postOverride);
}

PostOverride *get()
{
    return g_postOverride.get();
}

} // namespace PostOverrides

namespace PostFormBuilder {
namespace {

// The names that stand for a value worked out at run time. Matching is exact and case-sensitive,
// so a new token has to be listed here before the functions below treat it as one.
const QStringList &defaultValueTokens()
{
    static const QStringList tokens{
        QStringLiteral("QV_CURRENT_DATE_TIME"), QStringLiteral("QV_CURRENT_DATE_TIME_EBS"), QStringLiteral("QV_CURRENT_TIME"),
        QStringLiteral("QV_CURRENT_DATE"), QStringLiteral("QV_TIMESTAMP"), QStringLiteral("QV_UNIQUE_ID"),
        QStringLiteral("QV_EBS_USERNAME"), QStringLiteral("QV_USER_ID"), QStringLiteral("QV_REMOVE_ALL"),
        QStringLiteral("QV_SELECTED_ACTION"), QStringLiteral("QV_USER_DETAILS_FROM_SERVER"),
        QStringLiteral("QV_CURRENT_DATE_TIME_ALWAYS"), QStringLiteral("QV_CURRENT_DATE_TIME_EBS_ALWAYS"),
        QStringLiteral("QV_CURRENT_TIME_ALWAYS"), QStringLiteral("QV_CURRENT_DATE_ALWAYS"),
        QStringLiteral("QV_TIMESTAMP_ALWAYS"), QStringLiteral("QV_UNIQUE_ID_ALWAYS"),
        QStringLiteral("QV_EBS_USERNAME_ALWAYS"), QStringLiteral("QV_USER_ID_ALWAYS")};
    return tokens;
}

// A row cell holding a token counts as not yet filled. The cell is compared as it stands, whereas
// updateWithDefaultValue trims the configured default before comparing.
bool isDefaultToken(const Value &v)
{
    return v.is_string() && defaultValueTokens().contains(QString::fromStdString(v.get<std::string>()));
}

// One preparation at a time: the tab look-ups and the form-tab titles are shared while it runs.
bool g_preparing = false;

// Lives in the coroutine's frame, so the flag stays set across suspensions and is cleared on each
// way out, exceptions included. Copying is barred because the end of a copy would clear the flag
// while the preparation still runs.
struct PreparingGuard {
    PreparingGuard() { g_preparing = true; }
    ~PreparingGuard() { g_preparing = false; }
    PreparingGuard(const PreparingGuard &) = delete;
    PreparingGuard &operator=(const PreparingGuard &) = delete;
};

QString kindNameOf(const EntityDefinition &definition)
{
    return EntityDefinition::getEntityTypeAsString(definition.entityType).value_or(QStringLiteral("null"));
}

void organizationFillIn(std::vector<Value> &lines, const Value &selection)
{
    for (const auto &[to, from] : {std::pair{"OrganizationId", "ToOrganizationId"},
                                   std::pair{"OrganizationCode", "ToOrganizationCode"}}) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Value &line = lines[i];
            const Value *current = value::find(line, to);
            if (!current || !current->is_null())
                continue;
            const Value *row = selection.is_object() ? &selection
                               : selection.is_array() && i < selection.size() ? &selection[i]
                                                                             : nullptr;
            const Value *source = row ? value::find(*row, from) : nullptr;
            if (source && StringExtension::isNotNull(value::toQString(*source)))
                line[to] = *source;
        }
    }
}

// Merges the first override line into the form data and into one basic line. In the form data it
// fills just the keys that exist and hold null or the text "null", so values already there
// survive. Without override lines nothing changes, and the clearing of fields at the end does not
// happen either.
void updateOverrideForBasicTab(const std::vector<Value> &overrideLines, FormHeader &document, Value &line)
{
    if (overrideLines.empty())
        return;
    const Value &first = overrideLines.front();
    Value &header = *document.formData;
    if (first.is_object()) {
        for (const auto &[key, cell] : first.items()) {
            if (cell.is_null())
                continue;
            const Value *current = value::find(header, key);
            if (current && (current->is_null() || value::toQString(*current) == QLatin1String("null")))
                header[key] = cell;
        }
    }
    if (!document.entityDefinition || !document.entityDefinition->formFields)
        return;
    for (const auto &field : *document.entityDefinition->formFields) {
        if (!field || !field->name)
            continue;
        const std::string name = field->name->toStdString();
        // The source cell replaces the line's value even when it is null. The clearing below comes
        // after it, so a field that is not posted or not copied ends as null whatever the source
        // held.
        if (field->sourceFieldName)
            if (const Value *source = value::find(first, field->sourceFieldName->toStdString()))
                line[name] = *source;
        if (field->isNotPosted.value_or(false) || field->isNotCopied.value_or(false))
            line[name] = nullptr;
    }
}

// Makes a copy of the form data for each override line used. A non-null cell replaces a key the
// copy already has, and goes into the basic line too if the target lists the name in elementNames;
// when several override lines carry such a key, the last one stands in the line.
void updateOverrideForBasicTabForOracleCloudSimilar(const std::vector<Value> &overrideLines, FormHeader &document,
                                                    const EntityDefinition &target, Value &line)
{
    if (overrideLines.empty())
        return;
    // For this one entity path a single copy is made: 4 override lines still give 1.
    const bool onlyFirst = document.entityDefinition &&
                           document.entityDefinition->entityPath == QLatin1String("RcvHeadersInterfacePoQveo");
    const std::size_t used = onlyFirst ? 1 : overrideLines.size();
    Value copies = Value::array();
    for (std::size_t i = 0; i < used; ++i) {
        const Value &overrideLine = overrideLines[i];
        Value copy = *document.formData;
        if (overrideLine.is_object()) {
            for (const auto &[key, cell] : overrideLine.items()) {
                if (cell.is_null() || !copy.contains(key))
                    continue;
                copy[key] = cell;
                const QString name = QString::fromStdString(key);
                if (name != QLatin1String("links") && target.elementNames && target.elementNames->contains(std::optional(name)))
                    line[key] = cell;
            }
        }
        if (document.entityDefinition && document.entityDefinition->formFields) {
            for (const auto &field : *document.entityDefinition->formFields) {
                if (!field || !field->name)
                    continue;
                if (field->sourceFieldName)
                    if (const Value *source = value::find(overrideLine, field->sourceFieldName->toStdString()))
                        copy[field->name->toStdString()] = *source;
                // Done after the source field is applied, so a field marked not copied ends as
                // null even if the override line supplied it.
                if (field->isNotCopied.value_or(false))
                    copy[field->name->toStdString()] = nullptr;
            }
        }
        copies.push_back(std::move(copy));
    }
    *document.formData = Value{{"items", std::move(copies)}};
}

// Looks up the list of values for each field of the document known to have one. The names are
// gathered before the first await, so no iterator into the form data is held while the coroutine
// is suspended.
QCoro::Task<void> reviewAndUpdateLovValues(std::shared_ptr<AppInstance> instance, std::shared_ptr<FormHeader> document)
{
    const QStringList &lovFields = CacheState::instance().lovFieldNames;
    const std::optional<QString> path = document->entityDefinition ? document->entityDefinition->entityPath : std::nullopt;
    QStringList names;
    for (const auto &[key, cell] : document->formData->items()) {
        // Of the lines only the first is scanned for names, so a field that appears first in a
        // later line is not looked up.
        if (key == "items" && cell.is_array() && !cell.empty() && cell.front().is_object()) {
            for (const auto &[lineKey, lineCell] : cell.front().items())
                if (lovFields.contains(QString::fromStdString(lineKey).trimmed()))
                    names << QString::fromStdString(lineKey).trimmed();
        } else if (lovFields.contains(QString::fromStdString(key).trimmed())) {
            names << QString::fromStdString(key).trimmed();
        }
    }
    for (const QString &name : names) {
        // A list that cannot be read now leaves its field without choices; the document still opens.
        try {
            LovCloud lov(instance, document->entityDefinition);
            co_await lov.findLOVValue(name, path);
        } catch (const std::exception &error) {
            qCWarning(lcPostForm).noquote() << "the list of values of" << name << "was not loaded:" << error.what();
        }
    }
}

QCoro::Task<std::shared_ptr<FormHeaderBloc>> prepare(std::shared_ptr<AppInstance> appInstance, QPointer<QObject> context,
                                                     std::shared_ptr<EntityDefinition> source,
                                                     std::shared_ptr<MenuPath> sourceMenuPath, Value selection)
{
    const std::shared_ptr<MenuPath> postMenu = co_await getPostMenuPathDetails(source, sourceMenuPath);
    // The definition belongs to the cached menu path, so these writes are seen by the next post to
    // the same target. The selected action is therefore set anew each time instead of being left
    // from an earlier post.
    const std::shared_ptr<EntityDefinition> target = postMenu->entityDefinition;
    target->enableSingleFormSubmission = 1;
    target->selectedAction = source->selectedAction;
    target->entityName = target->entityName ? foundation::getCapitalWords(*target->entityName) : source->entityName;

    // The source definition supplies the base of the address, while module and path are those of
    // the target.
    const std::optional<QString> fullAddress = net::getFullEntityUrl(
        appInstance.get(), source.get(), {.entityModule = target->entityModule, .entityPath = target->entityPath});
    const std::shared_ptr<FormHeaderServiceInterface> service = SearchOpeners::formServices().make(
        {.isCloud = true, .entityPath = fullAddress, .appInstance = appInstance});
    const std::shared_ptr<FormHeader> document = service->newDocument();
    document->entityDefinition = target;
    document->menuPath = postMenu;
    document->formViewMode = FormViewMode::create;
    document->formData = std::make_shared<Value>(Value::object());

    std::vector<Value> lines = linesFromSelection(selection, *target, postMenu->singleEntityForPost.value_or(0) == 1, appInstance);
    organizationFillIn(lines, selection);
    const QString targetPath = target->entityPath.value_or(QString());
    // For these two targets the audit values of the selected rows must not pass into the new
    // lines. Only keys already present are set to null.
    if (targetPath == QLatin1String("pickWaves") || targetPath == QLatin1String("shipmentTransactionRequests")) {
        for (Value &line : lines)
            for (const char *audit : {"CreatedBy", "CreationDate", "LastUpdateDate", "LastUpdatedBy"})
                if (line.contains(audit))
                    line[audit] = nullptr;
    }

    // Held in a local handle until prepare ends, so it is released on each way out, also when a
    // later step throws.
    const std::unique_ptr<ProgressHandle> sheet = SearchOpeners::screens().showProgressSheet(context, kFetchingRelated);
    std::optional<std::vector<Value>> overrideLines;
    if (PostOverride *postOverride = PostOverrides::get()) {
        // The mapped row is the selected row itself or the first of several; with an empty
        // selection the override receives none.
        std::optional<Value> mapped;
        if (selection.is_object())
            mapped = selection;
        else if (selection.is_array() && !selection.empty())
            mapped = selection.front();
        // The task is made first: g++ 12 may destroy the by-value arguments of a call inside a
        // co_await expression twice.
        QCoro::Task<std::optional<std::vector<Value>>> running = postOverride->override(document, mapped, selection, source);
        std::optional<std::vector<Value>> produced = co_await std::move(running);
        overrideLines = std::move(produced);
    }
    // From here on an override that gave no lines is treated like no override at all.
    const std::vector<Value> produced = overrideLines.value_or(std::vector<Value>());
    for (Value &line : lines) {
        // The target's kind picks the merge. Without override lines the first branch is taken for
        // every kind, and it then returns at once.
        if (target->entityType != EntityType::oracleCloudSimilar || produced.empty())
            updateOverrideForBasicTab(produced, *document, line);
        else
            updateOverrideForBasicTabForOracleCloudSimilar(produced, *document, *target, line);
    }
    // Only a TransactionType already in the form data is replaced, by the post code of the source.
    if (document->formData->contains("TransactionType") && targetPath != QLatin1String("receivingReceiptTransactionRequests"))
        (*document->formData)["TransactionType"] = value::fromQString(source->postPathCode.value_or(QString()));
    (*document->formData)["items"] = Value(lines);

    // Named first: g++ 12 may destroy a temporary inside a co_await expression twice.
    std::optional<std::vector<Value>> fetchedData;
    if (!produced.empty())
        fetchedData = produced;
    // The items were stored just above because the tabs take missing values from the first of
    // them. Building the tabs earlier would leave that source empty.
    QCoro::Task<void> tabs =
        NewDocumentTabs::findAndSetOtherTabsForNewEntityAction(service->session(), source, target, document, selection, std::move(fetchedData));
    co_await std::move(tabs);
    // The links are made from childForms, which the tab step fills, so they cannot be set before
    // it. All basic lines get the same links.
    const Value links = getChildButtonLinks(*document);
    for (Value &line : (*document->formData)["items"])
        line["links"] = links;
    co_await reviewAndUpdateLovValues(appInstance, document);

    auto bloc = std::make_shared<FormHeaderBloc>(service, document);
    service->session()->docTitle = foundation::getCapitalWords(target->entityName.value_or(QString()));
    co_return bloc;
}

} // namespace

// Puts the configured default of a field into a line. Without a default the line is left
// untouched, so the key may be missing from it altogether.
void updateWithDefaultValue(const MenuFormField &field, const QString &fieldName, Value &line,
                            const std::shared_ptr<AppInstance> &instance)
{
    if (!field.defaultValue)
        return;
    const QString stored = *field.defaultValue;
    const bool token = defaultValueTokens().contains(stored.trimmed());
    const bool placeholder = stored.contains(QLatin1String("{{")) || stored.contains(QLatin1String("}}"));
    // A token is tested first, so this branch takes only texts such as "{{itemNumber}}", which are
    // stored with their braces.
    if (!token && placeholder) {
        // Filled by the form from the named field later.
        line[fieldName.toStdString()] = stored.toStdString();
        return;
    }
    const std::optional<QString> resolved = session::getDefaultValueOverride(
        stored, instance ? instance->instanceCode : std::nullopt, fieldName);
    // An unresolved token becomes null so that its name never shows up as a value, while an
    // ordinary text is kept: "OPEN" stays "OPEN", but an unresolved "QV_USER_ID" gives null.
    if (resolved)
        line[fieldName.toStdString()] = resolved->toStdString();
    else if (!token)
        line[fieldName.toStdString()] = stored.toStdString();
    else
        line[fieldName.toStdString()] = nullptr;
}

// Gives one line per selected row, or a single line when the target takes one entity per post or
// the selection is one row object. With 3 rows selected that is 3 lines or, with
// singleEntityForPost, 1 line from the first row. No fields on the target or an empty selection
// gives no lines.
std::vector<Value> linesFromSelection(const Value &selection, const EntityDefinition &target, bool singleEntityForPost,
                                      const std::shared_ptr<AppInstance> &instance)
{
    std::vector<Value> lines;
    if (!target.formFields)
        return lines;
    const auto &fields = *target.formFields;
    if (selection.is_array() && !singleEntityForPost) {
        for (const Value &row : selection) {
            Value line = Value::object();
            for (const auto &field : fields) {
                if (!field || !field->name)
                    continue;
                const QString n = *field->name;
                const std::string key = n.toStdString();
                const QString view = NewDocumentTabs::viewName(n);
                const std::optional<QString> plain =
                    n.startsWith(QLatin1String("vv")) ? std::optional(NewDocumentTabs::plainName(n)) : std::nullopt;
                // The field's own name is tried first, then its source field, its view name and,
                // for a "vv" field, its plain name. Presence decides, not content: a null cell
                // under the own name ends the search and is copied as null.
                const Value *found = nullptr;
                if (const Value *own = value::find(row, key))
                    found = own;
                else if (field->sourceFieldName && value::find(row, field->sourceFieldName->toStdString()))
                    found = value::find(row, field->sourceFieldName->toStdString());
                else if (const Value *viewed = value::find(row, view.toStdString()))
                    found = viewed;
                else if (plain)
                    found = value::find(row, plain->toStdString());
                // A token found in the row is replaced by the default configured for the field,
                // not by the value that token stands for.
                if (!found || isDefaultToken(*found))
                    updateWithDefaultValue(*field, n, line, instance);
                else
                    line[key] = *found;
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }
    // Several rows collapse to the first one here. A selection that is neither an object nor a
    // filled array leaves no row, and so no line.
    const Value *row = selection.is_object() ? &selection
                       : selection.is_array() && !selection.empty() ? &selection.front()
                                                                    : nullptr;
    if (!row)
        return lines;
    Value line = Value::object();
    for (const auto &field : fields) {
        if (!field || !field->name || (selection.is_object() && *field->name == QLatin1String("links")))
            continue;
        const std::string key = field->name->toStdString();
        // Only the own name and the source field are tried in this branch; view names play no
        // part, unlike in the branch for several rows.
        if (const Value *own = value::find(*row, key))
            line[key] = *own;
        else if (field->sourceFieldName && value::find(*row, field->sourceFieldName->toStdString()))
            line[key] = *value::find(*row, field->sourceFieldName->toStdString());
        else
            updateWithDefaultValue(*field, *field->name, line, instance);
    }
    lines.push_back(std::move(line));
    return lines;
}

// One link per tab, named by the tab title and pointing to the child's entity address. A missing
// child still yields a link, so the number of links equals the number of tabs.
Value getChildButtonLinks(const FormHeader &document)
{
    Value links = Value::array();
    for (const auto &[title, child] : *document.childForms)
        links.push_back(Value{{"href", value::fromQString(child ? child->entityPath.value_or(QString()) : QString())},
                              {"kind", "collection"},
                              {"name", value::fromQString(title)},
                              {"rel", "child"}});
    return links;
}

// Finds the menu path a post leads to. The code on the source's menu path is preferred, then that
// of the definition, except for the oracleCloud kind. A code with a comma names several targets
// and is passed over, leaving the post address to decide. Throws when neither a code nor an
// address remains.
QCoro::Task<std::shared_ptr<MenuPath>> getPostMenuPathDetails(std::shared_ptr<EntityDefinition> source,
                                                              std::shared_ptr<MenuPath> sourceMenuPath)
{
    std::optional<QString> code;
    if (sourceMenuPath && sourceMenuPath->postPathCode && !sourceMenuPath->postPathCode->contains(QLatin1Char(',')))
        code = sourceMenuPath->postPathCode;
    else if (source->entityType != EntityType::oracleCloud && source->postPathCode &&
             !source->postPathCode->contains(QLatin1Char(',')))
        code = source->postPathCode;
    const std::optional<QString> url = sourceMenuPath && sourceMenuPath->postUrl ? sourceMenuPath->postUrl : source->postUrl;
    const bool hasCode = code && StringExtension::isNotNull(*code);
    const bool hasUrl = url && StringExtension::isNotNull(*url);
    if (!hasCode && !hasUrl)
        throw std::runtime_error(kPostTargetMissing.toStdString());
    // A code is joined to the kind by "_" while an address follows it directly: kind "K" with code
    // "RCV" gives "K_RCV", with address "lots" it gives "Klots".
    const QString key = kindNameOf(*source) + (hasCode ? QLatin1Char('_') + *code : *url);
    auto &cache = CacheState::instance().cachedMenuPaths;
    // Tab menu holders share this map, so an entry is taken only if it has an entity definition.
    if (const auto found = cache.find(key); found != cache.end() && found->second && found->second->entityDefinition)
        co_return found->second;
    MenuPathQuery query = hasCode ? MenuPathQuery::byCode(*code) : MenuPathQuery::byUrl(*url);
    if (hasCode && hasUrl)
        query.where(MenuPathQuery::Condition::equals(MenuPathQuery::Column::pathUrl, value::fromQString(*url)));
    std::vector<MenuPath> rows = MenuPathRepository::find(query);
    // A target that is not stored is never cached: once an administrator adds it, the next post finds it.
    if (rows.empty() || !rows.back().entityDefinition)
        throw std::runtime_error(kPostTargetMissing.toStdString());
    // The last row found is the one used when several match.
    auto menu = std::make_shared<MenuPath>(std::move(rows.back()));
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (auto stored = MenuPathRepository::getMenuFields(menu->id)) {
        for (MenuFormField &field : *stored)
            fields->append(std::make_shared<MenuFormField>(std::move(field)));
    }
    menu->entityDefinition->formFields = fields;
    menu->formFields = *fields;
    // Stored once the fields are attached, so a cache hit comes back with its fields and needs no
    // further look-up.
    cache[key] = menu;
    co_return menu;
}

QCoro::Task<std::shared_ptr<FormHeaderBloc>> createFormHeaderDetailsForPost(std::shared_ptr<AppInstance> appInstance,
                                                                           QObject *context,
                                                                           std::shared_ptr<EntityDefinition> sourceDefinition,
                                                                           std::shared_ptr<MenuPath> sourceMenuPath,
                                                                           Value selection)
{
    // The screen may be destroyed while the preparation is suspended; the guarded pointer then
    // turns null instead of dangling.
    QPointer<QObject> where(context);
    std::optional<QString> failure;
    std::shared_ptr<FormHeaderBloc> bloc;
    if (g_preparing) {
        failure = kPreparationRunning;
    } else if (!sourceDefinition) {
        failure = kPostTargetMissing;
    } else {
        // The guard ends with this block, before a message is shown, so a new preparation can
        // start while the dialog is still open.
        PreparingGuard guard;
        try {
            bloc = co_await prepare(appInstance, where, sourceDefinition, sourceMenuPath, std::move(selection));
        } catch (const std::exception &e) {
            // C++ does not allow co_await inside a handler, so the text is kept here and the
            // dialog is awaited after the block.
            qCWarning(lcPostForm) << "document for the selected rows not prepared:" << e.what();
            failure = QString::fromUtf8(e.what());
        }
    }
    if (failure) {
        co_await DialogServices::dialogs().showDialogMessage(where, *failure);
        // A null controller tells the caller that nothing was prepared; by then the user has been
        // shown the reason.
        co_return std::shared_ptr<FormHeaderBloc>();
    }
    co_return bloc;
}

} // namespace PostFormBuilder
