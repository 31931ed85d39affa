/*
 * Builds the form of a record kept in the local database. fetchLocalEntityDetails decides where
 * the values come from, reshapes them for a new or copied record, puts them into the document and
 * gives the session its tabs. Two passes make the tabs and share the session's tab list and the
 * document's childForms: one turns structured values of the record into child documents of rows,
 * the other then restarts the tab list from the table's child menus. A stored record that can't be
 * found is reported with RecordLoadError; other standard exceptions during the load are logged and
 * leave the document marked loadingFailed.
 */
#include "core/record/local_table_loader.h"


#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/document/form_tab_title.h"
#include "core/document/form_session.h"
#include "core/record/form_record_decoding.h"
#include "core/record/local_table_store.h"
#include "core/record/local_table_updates.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/chart_definition.h"
#include "core/metadata/control_field.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/metadata/tab_content.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLocalTableLoader, "pontum.form.localload")

namespace {

// The outer keys descriptorKind recognises. Each has a branch of its own in
// setChildDataForLocalEntity; a key added here without one would fall through to the branches that
// go by column name, and in the end to the plain child document.
const char *const kDescriptorKeys[] = {"NavigationList", "SavedSearchResultList", "ChartList"};

Value rowText(const std::optional<QString> &text)
{
    // An absent text becomes a JSON null instead of a missing key, so the rows of a tab have the
    // same keys whatever the field defines.
    return text ? Value(toStd(*text)) : Value(nullptr);
}

template <class T>
Value rowNumber(const std::optional<T> &v)
{
    // Serves flags as well as numbers: a flag that was never set comes out as null, which stays
    // distinct from false.
    return v ? Value(*v) : Value(nullptr);
}

Value contentTypeList()
{
    return Value{{"NAV_MENU", "Navigation Menus"}, {"SAVED_QUERY", "Saved Query Result"}, {"CHART", "Chart"}};
}

// The descriptor class named by the single outer key of a tab-content object; empty otherwise.
std::string descriptorKind(const Value &v)
{
    // The size test keeps ordinary objects out: {"ChartList": {...}} is a chart list, while
    // {"ChartList": {...}, "id": 1} gives an empty kind, and so does {"ChartList": 5}, whose inner
    // value is no object.
    if (!v.is_object() || v.size() != 1)
        return {};
    for (const char *key : kDescriptorKeys) {
        if (const Value *inner = value::find(v, key); inner && inner->is_object())
            return key;
    }
    return {};
}

bool isChartDataKey(const std::string &key)
{
    // Both spellings are accepted, the column's and the camel-case one. The name alone doesn't
    // make a tab: isTabContent also wants the value to be an object.
    return key == "chart_data" || key == "chartData";
}

bool isEntityDefinitionKey(const std::string &key)
{
    return key == "entity_definition" || key == "entityDefinition";
}

// One field of a stored entity definition as a row for that definition's tab. Absent members are
// written as null, and the control field is left for setControlField, which needs the whole
// definition and must therefore run on the finished row.
Value fieldRow(const MenuFormField &f)
{
    Value row = Value::object();
    row["name"] = rowText(f.name);
    row["parentFieldName"] = rowText(f.parentFieldName);
    row["label"] = rowText(f.label);
    row["title"] = rowText(f.title);
    row["group"] = rowText(f.fieldGroup);
    row["description"] = rowText(f.description);
    row["inputType"] = f.inputType ? Value(toStd(MenuFormFieldIntegrator::getInputTypeAsString(f.inputType))) : Value(nullptr);
    row["defaultValue"] = rowText(f.defaultValue);
    row["maxLength"] = rowNumber(f.maxLength);
    row["isReadonly"] = rowNumber(f.isReadonly);
    row["isHidden"] = rowNumber(f.isHidden);
    row["isPrimaryKey"] = rowNumber(f.isPrimaryKey);
    row["isIntransient"] = rowNumber(f.isIntransient);
    row["isNotSelectable"] = rowNumber(f.isNotSelectable);
    row["isForeignKey"] = rowNumber(f.isForeignKey);
    row["fieldFormula"] = rowText(f.fieldFormula);
    row["isReadonlyAfterInsert"] = rowNumber(f.isReadonlyAfterInsert);
    row["isDisabled"] = rowNumber(f.isDisabled);
    row["isPrintable"] = rowNumber(f.isPrintable);
    row["validationFormula"] = rowText(f.validationFormula);
    row["javaScriptFunction"] = rowText(f.javaScriptFunction);
    row["isUniqueKey"] = rowNumber(f.isUniqueKey);
    row["isRequired"] = rowNumber(f.isRequired);
    row["isNotPosted"] = rowNumber(f.isNotPosted);
    row["isPostedOnPatch"] = rowNumber(f.isPostedOnPatch);
    row["isRequiredInSearch"] = rowNumber(f.isRequiredInSearch);
    row["isNotCopied"] = rowNumber(f.isNotCopied);
    row["isConfirmationRequired"] = rowNumber(f.isConfirmationRequired);
    row["buttonPath"] = rowText(f.buttonPath);
    row["buttonFunction"] = Value(nullptr); // code, never data
    row["buttonFunctionName"] = rowText(f.buttonFunctionName);
    row["sequence"] = rowNumber(f.sequence);
    // The lists go into the row by value, so a change made to the row later doesn't reach the
    // field it came from.
    row["selectList"] = f.selectList ? *f.selectList : Value(nullptr);
    row["selectOtherFieldMappings"] = f.selectOtherFieldMappings ? *f.selectOtherFieldMappings : Value(nullptr);
    row["sourceFieldName"] = rowText(f.sourceFieldName);
    row["selectPathCode"] = rowText(f.selectPathCode);
    row["selectPathCodeFieldName"] = rowText(f.selectPathCodeFieldName);
    row["selectPathCodeFieldLabel"] = rowText(f.selectPathCodeFieldLabel);
    row["lovHrefPath"] = rowText(f.lovHrefPath);
    // A placeholder that setControlField overwrites; calling fieldRow after it would wipe the
    // control field out again.
    row["controlField"] = Value(nullptr);
    return row;
}

// The tab documents of tab contents other than chart data: rows under "items", a local child
// definition named by the column.
std::shared_ptr<FormHeader> rowsDocument(Value rows, const QString &key, const std::optional<QString> &module)
{
    auto child = FormHeader::withData(std::make_shared<Value>(Value{{"items", std::move(rows)}}));
    child->entityDefinition = std::make_shared<EntityDefinition>(key, module, EntityType::local);
    return child;
}

std::shared_ptr<FormHeader> plainChildDocument(Value items, const QString &key)
{
    // The key serves as both path and name, because this content has no table of its own to name.
    // Chart data arrives here as a list of fields, while report fields arrive as the object found
    // in the column.
    EntityDefinition::Params params;
    params.entityType = EntityType::local;
    params.entityHierarchyType = EntityHierarchyType::child;
    params.entityPath = key;
    params.entityName = key;
    return FormHeader::withData(std::make_shared<Value>(Value{{"items", std::move(items)}}),
                                std::make_shared<EntityDefinition>(EntityDefinition::noParams(params)));
}

// Enabled entries first, by ascending sequence; then every other code, disabled, at 100.
Value listRows(const TabContentList &descriptor, const QStringList &allCodes, const char *codeKey)
{
    // With A enabled at 20, B enabled at 10 and the codes A, B and C known, the rows are B (10,
    // enabled), A (20, enabled) and C (100, disabled). An enabled code is listed even when
    // allCodes doesn't hold it.
    Value rows = Value::array();
    // A copy, since the sort below must not reorder the descriptor's own entries. A descriptor
    // without enabled entries gives a list of disabled codes alone.
    EnabledEntries enabled = descriptor.enabled.value_or(EnabledEntries{});
    // Stable, so entries with the same sequence keep the order they have in the descriptor.
    std::stable_sort(enabled.begin(), enabled.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    QStringList enabledCodes;
    for (const auto &[code, sequence] : enabled) {
        rows.push_back(Value{{codeKey, toStd(code)}, {"sequence", sequence}, {"enable_flag", true}});
        enabledCodes << code;
    }
    for (const QString &code : allCodes) {
        if (!enabledCodes.contains(code))
            rows.push_back(Value{{codeKey, toStd(code)}, {"sequence", 100}, {"enable_flag", false}});
    }
    return rows;
}

QStringList columnOfAllRecords(const QString &className, const char *column)
{
    QStringList codes;
    const std::optional<std::vector<Value>> rows = LocalDataRepository::findAllRecordsOfClass(className);
    // A read that gives no answer is treated like an empty table: the tab then still shows the
    // entries the descriptor enables, without the disabled rest.
    if (!rows)
        return codes;
    for (const Value &row : *rows) {
        if (const Value *code = value::find(row, column); code && !code->is_null())
            codes << value::toQString(*code);
    }
    return codes;
}

template <class Descriptor>
Descriptor descriptorOf(const Value &v)
{
    // The object is written out as JSON text and handed over as a string value, the form
    // fromString is given here. The outer descriptor key stays in that text.
    return Descriptor::fromString(Value(toStd(value::dump(v))));
}

// A copy is a new record with the source's values: its own key becomes -1 (a row not stored yet;
// the save gives it a key of its own), a field flagged not-copied starts empty, and every other
// value stays as it was, empty ones empty. A field that refers to another row (a category, a
// parent) is the source's reference, not a key of the copy: a -1 there would be stored as a
// reference to no row. The key is what the definition flags as its primary key, and the entry
// "id", every local table's key (without fields it is emptied, and the save inserts).
void applyCopy(Value &values, const EntityDefinition *definition)
{
    // With "id" flagged as primary key, {"id": 7, "Name": "A", "category_id": 3} becomes {"id":
    // -1, "Name": "A", "category_id": 3}. Without fields in the definition the same values get a
    // null id and are otherwise unchanged.
    const bool hasFields = definition && definition->formFields && !definition->formFields->isEmpty();
    if (hasFields) {
        for (const auto &field : std::as_const(*definition->formFields)) {
            if (!field || !field->name)
                continue;
            // The key test comes first, so a field flagged both primary key and not-copied gets
            // -1, not null. Writing through the index also adds the entry when the values lack it.
            if (field->isPrimaryKey.value_or(false))
                values[toStd(*field->name)] = -1;
            else if (field->isNotCopied.value_or(false))
                values[toStd(*field->name)] = nullptr;
        }
    }
    // Catches an id the definition doesn't list or spells in another case, such as "ID", which the
    // loop over the fields would leave at the source's key.
    for (auto &[key, v] : values.items()) {
        if (fromStd(key).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            v = hasFields ? Value(-1) : Value(nullptr);
    }
}

void applyCopyToNew(Value &values, const EntityDefinition *definition)
{
    // Fields the values lack are added as null, so the empty form still has an entry for each
    // named field. The loop after this one then empties what the definition doesn't name.
    if (definition && definition->formFields) {
        for (const auto &field : std::as_const(*definition->formFields)) {
            if (field && field->name)
                values[toStd(*field->name)] = nullptr;
        }
    }
    for (auto &[key, v] : values.items())
        v = nullptr;
}

void addTabsForTabContents(FormSession &session, const Value &values)
{
    if (!values.is_object())
        return;
    for (const auto &[key, v] : values.items()) {
        if (LocalTableLoader::isTabContent(key, v))
            session.addTabTitle(fromStd(key));
    }
}

} // namespace

bool LocalTableLoader::isTabContent(const std::string &key, const Value &v)
{
    // Text is refused even if it holds JSON, as the child builders work on objects.
    // EntityFormFieldAction is ruled out by name before its value is looked at, so it gets no tab
    // whatever it contains.
    if (!v.is_object() || key == "EntityFormFieldAction")
        return false;
    return !descriptorKind(v).empty() || isChartDataKey(key) || isEntityDefinitionKey(key) || key == "report_fields"
        || key == "reportFields";
}

std::shared_ptr<FormHeader> LocalTableLoader::fetchLocalEntityDetails(FormSession &session,
                                                                      const std::shared_ptr<FormHeader> &document,
                                                                      RecordLoadKind loadKind)
{
    // Thrown outside the try on purpose of control flow: the handler at the end writes the failure
    // into the document, so it needs one to exist.
    if (!document)
        throw std::invalid_argument("no document to load");
    try {
        CacheState::instance().lovMapValues[QStringLiteral("content_type")] = contentTypeList();
        // The list is restarted with Basics alone before content tabs are added; the later test
        // for more than one tab relies on this to tell whether the record has structured content.
        session.resetTabTitles();
        session.addTabTitle(QStringLiteral("Basics"));

        // Worked out before the load kind changes the view mode. A copy switches the document to
        // create mode further down; done earlier, that would make this true and take the
        // document's own values instead of the stored row to be copied.
        const bool keepOwnValues = !document->loadFromLocalDb || session.isNewForm
            || document->formViewMode == FormViewMode::create;
        std::shared_ptr<Value> values;
        if (keepOwnValues && document->formData && document->formData->is_object() && !document->formData->empty()) {
            // Shared, not copied: when applyCopy or applyCopyToNew runs below, it changes the
            // document's existing form data in place.
            values = document->formData;
            addTabsForTabContents(session, *values);
        } else {
            values = std::make_shared<Value>(Value::object());
            Value found = Value::object();
            // A failed lookup counts as nothing found. Whether that is an error or a blank form is
            // decided just below, from the load kind and from whether the document names a stored
            // record.
            try {
                found = FormHeaderRepositoryLocal::findLocalEntity(document);
            } catch (const std::exception &e) {
                qCDebug(lcLocalTableLoader).noquote() << e.what();
            }
            // Reading a named record that yields nothing must not show an empty form, which the
            // user could take for the record. New and copied documents, and reads that name no
            // stored record, go on to the blank values instead.
            if ((!found.is_object() || found.empty()) && loadKind == RecordLoadKind::read
                && FormHeaderRepositoryLocal::namesStoredRecord(document)) {
                // The status and message are set before the throw because the RecordLoadError
                // handler below passes the exception on without touching the document.
                document->status = FormHeaderStatus::loadingFailed;
                document->statusMessage = kRecordGone;
                throw RecordLoadError(kRecordGone);
            }
            if (found.is_object() && !found.empty()) {
                for (const auto &[key, v] : found.items())
                    (*values)[key] = v;
                addTabsForTabContents(session, *values);
            } else if (document->entityDefinition && document->entityDefinition->elementNames) {
                // Nothing was found, so the form starts from the definition: each named element
                // gets a null entry, which gives the form its fields to show.
                for (const std::optional<QString> &name : std::as_const(*document->entityDefinition->elementNames)) {
                    if (name)
                        (*values)[toStd(*name)] = nullptr;
                }
            }
        }

        // A plain read leaves the view mode as it was; the other three kinds turn the document
        // into a new one. Create keeps the values, copy replaces the key, copyToNew empties the
        // values.
        if (loadKind == RecordLoadKind::create) {
            document->formViewMode = FormViewMode::create;
        } else if (loadKind == RecordLoadKind::copy) {
            document->formViewMode = FormViewMode::create;
            applyCopy(*values, document->entityDefinition.get());
        } else if (loadKind == RecordLoadKind::copyToNew) {
            document->formViewMode = FormViewMode::create;
            applyCopyToNew(*values, document->entityDefinition.get());
        }

        document->formData = values;
        document->status = FormHeaderStatus::loaded;
        document->name = document->entityDefinition ? document->entityDefinition->entityName : std::nullopt;

        const QList<std::shared_ptr<FormTabTitle>> tabs = session.tabTitles();
        if (tabs.size() > 1) {
            // A new map drops the child forms of an earlier load. With Basics as the single tab
            // this step is skipped and an existing map stays.
            document->childForms = std::make_shared<ChildForms>();
            for (const std::shared_ptr<FormTabTitle> &tab : tabs) {
                if (!tab || tab->title == QLatin1String("Basics"))
                    continue;
                try {
                    // The key finds the content among the values, and the shown title is what the
                    // child form is stored under; the two can differ.
                    setChildDataForLocalEntity(document, *values, tab->key, tab->title);
                } catch (const std::exception &e) {
                    // One tab that cannot be built leaves that tab empty, not the form.
                    qCWarning(lcLocalTableLoader).noquote() << "tab" << tab->key << "could not be built:" << e.what();
                }
            }
        }
        // Without a definition, or with one that has no entity name, the session keeps the title
        // it had.
        if (document->name)
            session.docTitle = foundation::getCapitalWords(*document->name);
        // Must come after the content tabs are built, because it may restart the tab list that the
        // loop above reads. Child forms already made stay in the map.
        setCloudFormTabTitlesForLocal(session, document);
    } catch (const RecordLoadError &) {
        throw; // the record is not there: the form says so instead of showing a blank one
    } catch (const std::exception &e) {
        qCWarning(lcLocalTableLoader).noquote() << "Error " << e.what();
        // The document is still returned, so the caller has to look at its status. This also
        // covers a failure while the menu tabs are built, when the form data is already in place
        // and the status had been set to loaded.
        document->status = FormHeaderStatus::loadingFailed;
    }
    return document;
}

void LocalTableLoader::setChildDataForLocalEntity(const std::shared_ptr<FormHeader> &document, const Value &values,
                                                  const QString &key, const QString &shortTitle)
{
    const Value *content = value::find(values, toStd(key));
    if (!content)
        return;
    const std::string column = toStd(key);
    if (!document->childForms)
        document->childForms = std::make_shared<ChildForms>();

    // The descriptor's kind goes before the column's name: a column called chart_data that holds a
    // ChartList object is shown as a list of charts, not as chart data.
    const std::string kind = descriptorKind(*content);
    if (kind == "NavigationList") {
        QStringList all;
        for (const auto &entry : allButtonsInNavigationList())
            all << entry.first;
        document->childForms->insert(shortTitle, rowsDocument(listRows(descriptorOf<NavigationList>(*content), all, "name"),
                                                              key, document->module));
    } else if (kind == "SavedSearchResultList") {
        // The codes come from the column saved_result_code, but the rows carry them as
        // "reportCode"; the known codes and the enabled ones are compared by value, so both must
        // be the same kind of code.
        const QStringList all = columnOfAllRecords(QStringLiteral("SavedSearchResult"), "saved_result_code");
        document->childForms->insert(
            shortTitle, rowsDocument(listRows(descriptorOf<SavedSearchResultList>(*content), all, "reportCode"), key,
                                     document->module));
    } else if (kind == "ChartList") {
        const QStringList all = columnOfAllRecords(QStringLiteral("ChartDefinition"), "chart_code");
        document->childForms->insert(shortTitle, rowsDocument(listRows(descriptorOf<ChartList>(*content), all, "chartCode"),
                                                              key, document->module));
    } else if (isEntityDefinitionKey(column)) {
        const EntityDefinition definition = EntityDefinition::fromMap(*content);
        Value rows = Value::array();
        if (definition.formFields) {
            for (const auto &field : std::as_const(*definition.formFields)) {
                if (!field)
                    continue;
                Value row = fieldRow(*field);
                // Needs the row fieldRow has made, since it replaces that row's null control
                // field, and the whole definition, since the defaults depend on which other
                // elements it has.
                setControlField(*field, row, definition);
                rows.push_back(std::move(row));
            }
        }
        document->childForms->insert(shortTitle, rowsDocument(std::move(rows), key, document->module));
    } else if (isChartDataKey(column)) {
        const std::shared_ptr<MenuPath> path = getLovValuesForChartDefinition(values);
        // Labels by element name, taken from the menu path the chart draws on. They stay an empty
        // object when the path has no definition or no element names, and the chart's fields are
        // then built without them.
        Value labels = Value::object();
        if (path && path->entityDefinition && path->entityDefinition->elementNames) {
            for (const std::optional<QString> &name : std::as_const(*path->entityDefinition->elementNames)) {
                if (name)
                    labels[toStd(*name)] = toStd(foundation::getCapitalWords(*name));
            }
        }
        Value items = Value::array();
        for (const auto &field : ChartData::fromValue(*content).getFormFieldsFromChartData(labels))
            items.push_back(field->toMapForJs());
        document->childForms->insert(shortTitle, plainChildDocument(std::move(items), key));
    } else {
        document->childForms->insert(shortTitle, plainChildDocument(*content, key));
    }
}

void LocalTableLoader::setControlField(const MenuFormField &field, Value &row, const EntityDefinition &definition)
{
    const QString name = field.name.value_or(QString());
    // Apart from the two organization fields, a field keeps the control field it was stored with,
    // or null.
    if (name != QLatin1String("OrganizationId") && name != QLatin1String("OrganizationCode")) {
        row["controlField"] = field.controlField ? field.controlField->toMapForDb() : Value(nullptr);
        return;
    }
    std::optional<ControlField> candidate;
    if (field.controlField)
        candidate = ControlField::fromString(field.controlField->dependentFields());
    // The text "null" counts as absent too, so a control field stored with that word still gets
    // the defaults.
    const bool noIndependent = !candidate || !candidate->independentField()
        || *candidate->independentField() == QLatin1String("null");
    if (noIndependent) {
        static const Value defaults = Value{{"Subinventory", {{"subinventories", "SecondaryInventoryName"}}},
                                           {"WorkAreaCode", {{"workAreas", "WorkAreaCode"}}},
                                           {"WorkAreaName", {{"workAreas", "WorkAreaName"}}}};
        QStringList elements;
        if (definition.elementNames) {
            for (const std::optional<QString> &element : std::as_const(*definition.elementNames)) {
                if (element)
                    elements << *element;
            }
        }
        // For the elements OrganizationId and WorkAreaCode, the WorkAreaCode entry matches and the
        // field gets the whole default map, not just the matching part. A match can be the
        // dependent name, the list name or the source field. With no match the candidate stays as
        // it was, possibly absent.
        for (const auto &[dependent, source] : defaults.items()) {
            bool named = elements.contains(fromStd(dependent));
            for (const auto &[list, sourceField] : source.items())
                named = named || elements.contains(fromStd(list)) || elements.contains(value::toQString(sourceField));
            if (named)
                candidate = ControlField(defaults, name);
        }
    }
    row["controlField"] = candidate ? candidate->toMapForDb() : Value(nullptr);
}

std::shared_ptr<MenuPath> LocalTableLoader::getLovValuesForChartDefinition(const Value &values)
{
    // Reads a value as missing when it is null or the text "null". Below, the underscore spelling
    // is preferred and the camel-case one is used if that is unusable; either way the search key
    // is the column's name.
    const auto usable = [&values](const char *key) -> const Value * {
        const Value *v = value::find(values, key);
        if (!v || v->is_null() || value::toQString(*v) == QLatin1String("null"))
            return nullptr;
        return v;
    };
    Value search = Value::object();
    if (const Value *v = usable("path_url"))
        search["path_url"] = *v;
    else if (const Value *camel = usable("pathUrl"))
        search["path_url"] = *camel;
    if (const Value *v = usable("module_api"))
        search["module_api"] = *v;
    else if (const Value *camel = usable("moduleApi"))
        search["module_api"] = *camel;

    std::vector<MenuPath> found =
        LocalDataRepository::searchRecordsAsObjects<MenuPath>(search, QStringLiteral("menu_path"), Value::object(), true);
    qCDebug(lcLocalTableLoader) << "In getLovValuesForChartDefinition menus " << found.size();
    // Several menu paths may match; the one the search lists first is used.
    if (!found.empty())
        return std::make_shared<MenuPath>(std::move(found.front()));

    auto path = std::make_shared<MenuPath>();
    EntityDefinition::Params params;
    params.elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    const Value *pathUrl = value::find(values, "path_url");
    if (pathUrl && value::toQString(*pathUrl) == QLatin1String("menu_path")) {
        for (const char *column : {"id", "module_name", "module_api", "path_url", "parent_path_url", "label", "icon",
                                   "description", "type", "entity_definition", "allow_get", "allow_post", "allow_patch",
                                   "allow_delete", "sequence"})
            params.elementNames->append(QString::fromLatin1(column));
    } else {
        params.elementNames->append(QStringLiteral("unKnownElement"));
    }
    path->entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
    return path;
}

namespace {

// The entries of a local table's tabs, read once for a menu path that came without them (a
// record opened from a search, a chart's own form): a table whose entry names itself as its
// parent has its tabs as the entries beside it. Any other entry has no tabs to read.
void loadTabMenus(MenuPath *tableMenu)
{
    if (!tableMenu || tableMenu->childMenus || !tableMenu->parentPathCode
        || !StringExtension::isNotNull(*tableMenu->parentPathCode) || !tableMenu->pathUrl
        || tableMenu->parentPathUrl != tableMenu->pathUrl)
        return;
    auto children = std::make_shared<MenuPath::PathList>();
    for (MenuPath &child : MenuPathRepository::getChildMenus(*tableMenu))
        children->append(std::make_shared<MenuPath>(std::move(child)));
    // Set even when no entries were read: an empty list marks the menu as looked up, and the next
    // call for the same object returns without a query.
    tableMenu->childMenus = std::move(children);
}

} // namespace

void LocalTableLoader::setCloudFormTabTitlesForLocal(FormSession &session, const std::shared_ptr<FormHeader> &document)
{
    // A definition without a path code leaves the tabs as they are, content tabs included. Past
    // this point the list is Basics and whatever the child menus add.
    if (!document || !document->entityDefinition || !document->entityDefinition->entityPathCode)
        return;
    session.resetTabTitles();
    session.addTabTitle(QStringLiteral("Basics"));
    loadTabMenus(document->menuPath.get());
    if (!document->menuPath || !document->menuPath->childMenus || document->menuPath->childMenus->isEmpty())
        return;
    const QString ownPath = document->entityDefinition->entityPath.value_or(QString()).trimmed();
    if (!document->childForms)
        document->childForms = std::make_shared<ChildForms>();
    // The fields of every tab's menu, read with one query instead of one per menu.
    std::vector<qint64> childIds;
    // Children without an id are left out of the query and later get an empty field list.
    for (const std::shared_ptr<MenuPath> &child : std::as_const(*document->menuPath->childMenus))
        if (child && child->id)
            childIds.push_back(*child->id);
    std::unordered_map<qint64, std::vector<MenuFormField>> childFields = MenuPathRepository::getMenuFieldsOf(childIds);
    for (const std::shared_ptr<MenuPath> &child : std::as_const(*document->menuPath->childMenus)) {
        if (!child)
            continue;
        const auto isOwn = [&ownPath](const std::optional<QString> &path) {
            return path && path->trimmed().compare(ownPath, Qt::CaseInsensitive) == 0;
        };
        // The record's own table can be among the entries, and Basics already shows it. Paths are
        // compared trimmed and without regard to case, and a match on either the definition's path
        // or the menu's own is enough.
        if ((child->entityDefinition && isOwn(child->entityDefinition->entityPath)) || isOwn(child->pathUrl))
            continue;
        const FormTabType type = child->pathType ? FormTabTitle::getFormTabType(*child->pathType) : FormTabType::child;
        // The table name titles the tab when there is one, else the path code.
        const QString tabKey = child->restTableName && StringExtension::isNotNull(*child->restTableName)
            ? *child->restTableName
            : child->pathCode.value_or(QString());
        session.addTabTitle(tabKey, type);

        auto fields = std::make_shared<EntityDefinition::FieldList>();
        if (const auto read = child->id ? childFields.find(*child->id) : childFields.end(); read != childFields.end()) {
            for (MenuFormField &field : read->second)
                fields->append(std::make_shared<MenuFormField>(std::move(field)));
            // The fields were moved out of the entry, so what is left of it is dropped.
            childFields.erase(read);
        }
        if (child->entityDefinition) {
            // The field list is replaced even by an empty one, but the element names only when
            // fields were read, so a definition known by names alone keeps them.
            child->entityDefinition->formFields = fields;
            if (!fields->isEmpty()) {
                auto names = std::make_shared<EntityDefinition::OptionalTexts>();
                for (const auto &field : std::as_const(*fields))
                    names->append(field->name);
                child->entityDefinition->elementNames = names;
            }
        }
        // Path and name come from the child, module and entity type from the parent document, so
        // the child is loaded the same way as its parent.
        auto definition = std::make_shared<EntityDefinition>(
            child->pathUrl, document->entityDefinition->entityModule, document->entityDefinition->entityType,
            EntityHierarchyType::child, child->entityDefinition ? child->entityDefinition->entityName : std::nullopt, fields);
        // Stored under the path code, unlike the content children above, which go by the tab's
        // shown title.
        document->childForms->insert(child->pathCode.value_or(QString()), FormHeader::withEntity(child->pathUrl, definition));
    }
}
