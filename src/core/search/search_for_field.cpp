/*
 * Runs one value look-up for a field: it finds the definition of the entity to search, turns
 * search boxes and path text into criteria, reads one page of rows and labels them.
 * completeSearch() drives these steps in a fixed order, and they hand results on through the
 * object's members: the definition gives the criteria their value kinds, and the rows read are
 * what labelRows() works on. Local entities are read from the database, other kinds over HTTP
 * through the instance's connector. SearchForFieldLookup wraps this for the picker, building a
 * fresh object for each request.
 */
#include "core/search/search_for_field.h"

#include "core/connectors/http_error.h"
#include "core/connectors/odata_version.h"
#include "core/connectors/rest_service.h"
#include "core/connectors/server_paging.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/menu_path_repository.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/net/rest_result.h"
#include "core/net/query_dialects.h"
#include "core/session/session_state.h"
#include "core/shell/common_utils_colors.h"

#include <QUrl>

#include <stdexcept>

namespace {

// The values of the keys a spec names, joined by its separator; the last separator goes.
QString joinedLookupSpec(const Value &row, const QString &spec, const QString &separator)
{
    QString out;
    // With the spec "code|name" and the row {code: "A1", name: "Bolt"}, the loop builds "A1|Bolt|"
    // and the chop below leaves "A1|Bolt". A key the row lacks adds neither text nor separator,
    // while a null value adds the word "null".
    for (const QString &part : spec.split(separator)) {
        const Value *v = value::find(row, part.toStdString());
        if (!v)
            continue;
        out += (v->is_null() ? QStringLiteral("null") : value::toQString(*v)) + separator;
    }
    // chop(1) takes off one character, so this relies on separators being a single character long.
    if (out.size() > 1 && out.contains(separator))
        out.chop(1);
    return out;
}

// The source's definition with its stored fields, so its conditions know each field's type (a
// number is compared with a number); a copy, the menu path's own definition stays as it is.
std::shared_ptr<EntityDefinition> withFieldsOf(const MenuPath &source)
{
    // The source must have a definition; both callers check that first. A definition that already
    // has fields is returned itself, not copied, so callers must not change the result.
    const std::shared_ptr<EntityDefinition> &definition = source.entityDefinition;
    if (definition->formFields && !definition->formFields->isEmpty())
        return definition;
    auto typed = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*definition));
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (auto stored = MenuPathRepository::getMenuFields(source.id))
        for (MenuFormField &field : *stored)
            fields->append(std::make_shared<MenuFormField>(std::move(field)));
    // Without stored fields the list is empty rather than null, and inputTypeOf() then finds no
    // type for any name.
    typed->formFields = fields;
    return typed;
}

} // namespace

SearchForField::SearchForField(std::shared_ptr<AppInstance> appInstance, std::shared_ptr<MenuFormField> menuFormField,
                               std::optional<EntityType> entityType, std::optional<QString> searchPath,
                               std::vector<SearchBox> searchBoxes, int pageIndex)
    : searchPath(std::move(searchPath)), entityType(entityType), pageIndex(pageIndex),
      menuFormField(std::move(menuFormField)), appInstance(std::move(appInstance)), searchBoxes(std::move(searchBoxes))
{
}

// Leaves entityDefinition unset when no menu path matches; the search can still go on from
// searchPath alone.
void SearchForField::findTargetMenuPath()
{
    std::optional<QString> path;
    // An absolute address is not looked up as a menu path, so the field's own list path is used
    // instead, cut at its query: "items/lov?type=A" looks up "items/lov".
    if (searchPath && !searchPath->startsWith(QLatin1String("http"))) {
        path = searchPath;
    } else if (menuFormField) {
        if (!menuFormField->lovHrefPath)
            throw std::runtime_error("The field names no list path");
        if (StringExtension::isNotNull(*menuFormField->lovHrefPath))
            path = menuFormField->lovHrefPath->section(QLatin1Char('?'), 0, 0);
    }
    const QString target = path.value_or(QString());
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    MenuPathQuery query;
    // Without an instance the field's application code narrows the match, or else only local
    // entities count. With an instance its entity type narrows the match, and the field's
    // selectPathCode, when set, is looked up in place of the path.
    if (!appInstance) {
        query = MenuPathQuery::byUrl(target);
        if (menuFormField && menuFormField->applicationCode)
            query.where(Condition::kindOfApplication(value::fromQString(*menuFormField->applicationCode)));
        else
            query.where(Condition::equals(Column::type, value::fromQString(toValue(EntityType::local))));
    } else {
        const QString kind = EntityDefinition::getEntityTypeAsString(appInstance->type).value_or(QStringLiteral("null"));
        if (menuFormField && menuFormField->selectPathCode && StringExtension::isNotNull(*menuFormField->selectPathCode))
            query = MenuPathQuery::byCode(*menuFormField->selectPathCode);
        else
            query = MenuPathQuery::byUrl(target);
        query.where(Condition::equals(Column::type, value::fromQString(kind)));
    }
    const std::vector<MenuPath> rows = MenuPathRepository::find(query);
    // Only the first match is used, even when several menu paths fit.
    if (rows.empty() || !rows.front().entityDefinition)
        return;
    entityDefinition = withFieldsOf(rows.front());
}

std::optional<InputType> SearchForField::inputTypeOf(const QString &fieldName) const
{
    if (!entityDefinition || !entityDefinition->formFields)
        return std::nullopt;
    for (const auto &field : *entityDefinition->formFields)
        if (field && field->name == fieldName)
            return field->inputType;
    return std::nullopt;
}

std::vector<SearchCriteria> SearchForField::criteria() const
{
    std::vector<SearchCriteria> list;
    for (const SearchBox &box : searchBoxes) {
        if (!StringExtension::isNotNull(box.value))
            continue;
        QString field = box.key;
        // The "|" goes before the type is looked up below, so the criterion's name and the name
        // given to inputTypeOf() are the same.
        field.remove(QLatin1Char('|'));
        const QString condition = StringExtension::isNotNull(box.condition) ? box.condition : QStringLiteral("=");
        const QString join = StringExtension::isNotNull(box.join) && box.join == QLatin1String("OR") ? QStringLiteral("OR")
                                                                                                      : QStringLiteral("AND");
        SearchCriteria criterion{field, box.value, condition, join};
        // The kind comes from the definition's fields, which is why completeSearch() finds the
        // definition before it builds the criteria.
        criterion.valueKind = SearchDialects::valueKindOf(inputTypeOf(field));
        list.push_back(std::move(criterion));
    }
    if (searchPath && searchPath->contains(QLatin1String("?q="))) {
        // The 3 is the length of "?q=". For example, "items?q=type=A;active=Y" adds type = A and
        // active = Y.
        const QString query = searchPath->mid(searchPath->lastIndexOf(QLatin1String("?q=")) + 3);
        if (StringExtension::isNotNull(query)) {
            // One "&" anywhere makes it the only separator: "a=1;b=2&c=3" splits into "a=1;b=2",
            // which has two "=" and adds nothing, and "c=3".
            const QChar separator = query.contains(QLatin1Char('&')) ? QLatin1Char('&') : QLatin1Char(';');
            for (const QString &piece : query.split(separator)) {
                if (!StringExtension::isNotNull(piece) || !piece.contains(QLatin1Char('=')))
                    continue;
                const QStringList parts = piece.split(QLatin1Char('='));
                if (parts.size() == 2)
                    list.push_back({parts[0], parts[1], QStringLiteral("=")});
            }
        }
    }
    return list;
}

QString SearchForField::restAddress(std::optional<EntityType> kind, QString address,
                                    const std::vector<SearchCriteria> &criteria, int pageIndex,
                                    std::optional<int> odataVersion)
{
    // The conditions are written first and the paging parameters are then put on the address that
    // already carries them.
    return LovPickerQuery::withPaging(kind, LovPickerQuery::withConditions(kind, address, criteria, odataVersion), pageIndex);
}

std::vector<Value> SearchForField::internalRows(const std::vector<SearchCriteria> &list) const
{
    // The map is keyed by field name, so a later criterion on the same field replaces an earlier
    // one: a path pair wins over a search box. Only names and values go to the repository, not
    // condition or joining words.
    Value values = Value::object();
    for (const SearchCriteria &c : list)
        values[c.fieldName.toStdString()] = value::fromQString(c.fieldValue.value_or(QString()));
    // The table and its columns are checked against the database's catalogue and quoted there;
    // the page decides which 20 rows.
    return LocalDataRepository::newSearchRecords(values, searchPath.value_or(QString()), pageSize, qMax(pageIndex, 0));
}

// The list is taken by value so that it lives in the coroutine's frame across the awaits; the
// lambdas below refer to it there.
QCoro::Task<std::vector<Value>> SearchForField::externalRows(std::vector<SearchCriteria> list)
{
    // The look-up's own instance comes first; the session's instance for the entity type is the
    // fallback.
    const std::shared_ptr<AppInstance> instance = appInstance ? appInstance : SessionState::getAppInstance(entityType);
    if (!instance)
        co_return std::vector<Value>{Value{{"error", "Login to the instance"}}};
    QString address;
    // An absolute searchPath is used as it stands. Otherwise the address is built from the
    // instance and the entity's definition.
    if (searchPath && searchPath->startsWith(QLatin1String("http"))) {
        address = *searchPath;
    } else {
        if (!searchPath && !entityDefinition)
            throw std::runtime_error("The field names no list path");
        address = net::getEntitySearchUrl(instance.get(), entityDefinition.get()).value_or(QString());
    }
    const std::shared_ptr<RestService> connector = RestService::init(instance);
    std::optional<int> version;
    // The list's address (a path the field's configuration names or the entity's search address)
    // is read only on the instance's hosts; its conditions and page are written onto it and may
    // not move it.
    const ConfiguredAddress configured = ConfiguredAddress::fromConfiguration(address);
    const auto onInstance = [&instance, this](const ConfiguredAddress &text) {
        return net::RequestAddress::ofStoredAddress(*instance, entityDefinition.get(), text);
    };
    // The version only matters for how conditions are written, so the service is asked for it only
    // when there are conditions, the back end is of the SAP family and the address is absolute. In
    // other cases version stays absent.
    if (!list.empty() && backend::profile(entityType).family == backend::Family::sap && address.startsWith(QLatin1String("http"))) {
        auto asking = ODataVersion::ofService(connector, onInstance(configured));
        version = co_await std::move(asking);
    }
    const std::optional<ConfiguredAddress> paged = configured.extendedBy(
        [&](const QString &base) { return restAddress(entityType, base, list, pageIndex, version); });
    if (!paged)
        throw std::runtime_error("The list of values could not be read: its conditions would move its address");
    const QString url = paged->text();
    // The address is resolved after it was extended, so the host check covers the exact text that
    // is requested, conditions and page included.
    const std::optional<net::RequestAddress> target = onInstance(*paged);
    if (!target)
        throw std::runtime_error("The list of values could not be read: its address is not on the instance's hosts");
    // One page within the same byte budget as a whole read: a reply past it is cut off as it
    // arrives and refused (ReplyTooLargeError), never read whole.
    auto reading = connector->get(*target, ReadBudget::page());
    const std::optional<RestResponse> reply = co_await std::move(reading);
    if (!reply)
        throw std::runtime_error("The list of values could not be read: the server did not answer");
    // A reply that is not the list asked for says why; at most the page asked for is kept. It is
    // parsed off the window's thread: a reply of 100,000 rows for a page of 20 would freeze it.
    auto parsing = task::offThread([answer = *reply, kind = entityType, host = QUrl(url).host()] {
        return LovPickerQuery::pageRowsOfReply(answer, kind, host);
    });
    std::vector<Value> rows = co_await std::move(parsing);
    co_return rows;
}

// For example, the label spec "code-name" and the value spec "item_id" on the row {code: "A1",
// name: "Bolt", item_id: 7} give the pair "7" and "A1-Bolt". The value comes first in the pair,
// the label second.
std::optional<std::pair<QString, QString>>
SearchForField::getFieldValueMapFromDataAndSeparator(const Value &row, const QString &labelSpec,
                                                     const std::optional<QString> &valueSpec)
{
    const std::optional<QString> labelSeparator = shell::getSeparator(labelSpec);
    std::optional<QString> valueSeparator = shell::getSeparator(valueSpec);
    // Dropping "_" here makes the whole value spec one key; the label spec gets no such exception.
    if (valueSeparator == QLatin1String("_"))
        valueSeparator.reset();
    QString label;
    if (!labelSeparator) {
        // A missing label key gives an empty label and the row is kept, while a missing or null
        // value becomes the text "null" and has to pass the isNotNull test below.
        const Value *v = value::find(row, labelSpec.toStdString());
        label = v ? value::toQString(*v) : QString();
    } else {
        label = joinedLookupSpec(row, labelSpec, *labelSeparator);
    }
    if (!valueSpec)
        return std::nullopt;
    QString valueText;
    if (!valueSeparator) {
        const Value *v = value::find(row, valueSpec->toStdString());
        valueText = v && !v->is_null() ? value::toQString(*v) : QStringLiteral("null");
    } else {
        valueText = joinedLookupSpec(row, *valueSpec, *valueSeparator);
    }
    if (!StringExtension::isNotNull(valueText))
        return std::nullopt;
    return std::pair{valueText, label};
}

// Pairs each row with its label, so it must run after resultItems is filled. Rows without a label
// stay in resultItems but not in fieldValueMap, so the two lists need not line up by index.
void SearchForField::labelRows()
{
    fieldValueMap.clear();
    for (const Value &row : resultItems) {
        if (!row.is_object())
            continue;
        // A configured value field decides alone: when it yields no entry the row gets no label,
        // and the two ways below are not tried. Its name doubles as the label spec when no label
        // field is set.
        if (menuFormField && menuFormField->selectPathCodeFieldName) {
            const QString labelSpec = menuFormField->selectPathCodeFieldLabel.value_or(*menuFormField->selectPathCodeFieldName);
            if (const auto entry = getFieldValueMapFromDataAndSeparator(row, labelSpec, menuFormField->selectPathCodeFieldName))
                fieldValueMap.push_back({row, entry->second});
            continue;
        }
        // Rows with a LookupCode are labelled by their Meaning, whatever the field's own name is.
        if (row.contains("LookupCode")) {
            fieldValueMap.push_back({row, value::toQString(row.value("Meaning", Value()))});
            continue;
        }
        if (menuFormField && menuFormField->name && row.contains(menuFormField->name->toStdString())) {
            const QString key = menuFormField->selectPathCodeFieldLabel.value_or(*menuFormField->name);
            fieldValueMap.push_back({row, value::toQString(row.value(key.toStdString(), Value()))});
        }
    }
}

QCoro::Task<CompletedSearchData> SearchForField::completeSearch()
{
    // A definition set beforehand, as SearchForFieldLookup does, saves the menu path look-up.
    if (!entityDefinition)
        findTargetMenuPath();
    std::vector<SearchCriteria> list = criteria();
    if (entityType == EntityType::local)
        resultItems = internalRows(list);
    else
        resultItems = co_await externalRows(std::move(list));
    labelRows();
    co_return CompletedSearchData{entityDefinition, fieldValueMap, resultItems};
}

// The SearchForField object is a local of this coroutine and so lives until its own search has
// finished. Conditions are passed on as plain search boxes, and their value kinds are worked out
// anew from the definition found.
QCoro::Task<CompletedSearchData> SearchForFieldLookup::completeSearch(LovSearchRequest request)
{
    std::vector<SearchForField::SearchBox> boxes;
    for (const SearchCriteria &c : request.conditions)
        boxes.push_back({c.fieldName, c.fieldValue.value_or(QString()), c.condition, c.joinOperator.value_or(QString())});
    SearchForField lookup(request.instance, request.field, request.kind, request.lovPath, std::move(boxes),
                          request.pageIndex);
    // Must be set before completeSearch(), which otherwise looks for the menu path itself.
    if (request.lovMenuPath && request.lovMenuPath->entityDefinition)
        lookup.entityDefinition = withFieldsOf(*request.lovMenuPath);
    CompletedSearchData data = co_await lookup.completeSearch();
    // When no definition was found, one is made from the list path and kind, so the caller gets a
    // non-null definition either way.
    if (!data.entityDefinition)
        data.entityDefinition = std::make_shared<EntityDefinition>(request.lovPath, std::nullopt, request.kind);
    co_return data;
}
