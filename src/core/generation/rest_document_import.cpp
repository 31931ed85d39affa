/*
 * Turns a Swagger document into stored menu paths in three stages: createMenus obtains the
 * document from the cache or the network, buildPaths converts it in memory, and insertMenuPaths
 * writes the result. buildPaths makes two passes over one Builder. The first creates a path per
 * collection address and records the array properties it meets, and the second turns those records
 * into child paths. Both passes go through createPath, which calls getFormField for each schema
 * property. A malformed document raises GenerationError during the conversion, before the
 * transaction is opened.
 */
#include "core/generation/rest_document_import.h"

#include "core/connectors/rest_client.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/loopback_host.h"
#include "core/generation/connector_fetch.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/generation_tables.h"
#include "core/generation/metadata_statements.h"
#include "core/metadata/cache_state.h"

#include <QUrl>

namespace {

// An array property noted in the first pass and made into a path in the second. childEntityName is
// the last segment of the items' $ref and is empty when the items have none, as for an array of
// plain strings.
struct ChildPath {
    QString fieldName;
    QString parentPathName;
    QString childEntityName;
};

// A value that is not an object counts as one without the key, so calls can be nested and the
// first missing level is the one reported. The result refers into the object passed in, which must
// stay alive while it is used.
const Value &member(const Value &object, const char *key, const QString &where)
{
    const Value *v = object.is_object() ? value::find(object, key) : nullptr;
    if (!v)
        throw GenerationError(QStringLiteral("%1 has no \"%2\"").arg(where, QLatin1String(key)));
    return *v;
}

// "#/definitions/CustomerApi" gives "CustomerApi". Text without a slash comes back whole, and text
// ending in a slash gives an empty string.
QString lastSegment(const QString &text) { return text.section(QLatin1Char('/'), -1); }

// The type is tested before the format, and the first match decides. A "number" with format
// "double" never reaches the format tests, while an "integer" matches no type test and is judged
// by its format: "int32" gives a number input, "int64" falls through to a text field.
InputType inputTypeOf(const Value &v)
{
    const QString type = v.contains("type") ? value::toQString(v["type"]) : QString();
    if (type == QLatin1String("array"))
        return InputType::json;
    if (type == QLatin1String("boolean"))
        return InputType::switchField;
    if (type == QLatin1String("number") || type == QLatin1String("double"))
        return InputType::number;
    const QString format = v.contains("format") ? value::toQString(v["format"]) : QString();
    if (format == QLatin1String("date-time"))
        return InputType::dateTime;
    if (format == QLatin1String("date"))
        return InputType::date;
    if (format == QLatin1String("double") || format == QLatin1String("int32"))
        return InputType::number;
    if (format == QLatin1String("array"))
        return InputType::text;
    return InputType::textField;
}

// A missing key reads as empty text, so callers can compare the result directly without a separate
// presence test.
QString lowerText(const Value &v, const char *key)
{
    const Value *m = value::find(v, key);
    return m ? value::toQString(*m).toLower() : QString();
}

// Holds what both passes share: the schema definitions to look names up in, the navigation groups
// to match against, and the children recorded so far.
class Builder {
public:
    Builder(const Value &definitions, const QList<std::shared_ptr<NavigationGroup>> &groups)
        : m_definitions(definitions), m_groups(groups)
    {
    }

    // Builds one path with its entity definition and fields, without storing anything. A null
    // result means the schema name is not among the definitions and the caller leaves the path
    // out, whereas a schema that exists but is malformed throws. recordChildren is true for
    // top-level paths only, which limits the nesting to one level.
    std::shared_ptr<MenuPath> createPath(const QString &name, const QString &code, const Value &item, const QString &schemaName,
                                         const QString &parent, bool recordChildren)
    {
        const Value *found = m_definitions.is_object() ? value::find(m_definitions, schemaName.toStdString()) : nullptr;
        if (!found)
            return nullptr;
        const Value &schema = *found;
        if (!schema.is_object())
            throw GenerationError(QStringLiteral("The schema %1 is not an object").arg(schemaName));
        // Swagger lists required properties on the schema, not on each property, so the names are
        // collected first and handed to getFormField for every one.
        QStringList required;
        if (const Value *r = value::find(schema, "required"); r && r->is_array()) {
            for (const Value &n : *r)
                required << value::toQString(n);
        }
        if (const Value *t = value::find(schema, "type"); t && !t->is_string())
            throw GenerationError(QStringLiteral("The schema %1 has a \"type\" that is not a text").arg(schemaName));
        auto fields = std::make_shared<EntityDefinition::FieldList>();
        auto names = std::make_shared<EntityDefinition::OptionalTexts>();
        // A schema with absent or null properties still yields a path, with an empty field list
        // and an element count of 0.
        if (const Value *properties = value::find(schema, "properties"); properties && !properties->is_null()) {
            for (const auto &[key, property] : properties->items()) {
                const QString k = QString::fromStdString(key);
                fields->append(std::make_shared<MenuFormField>(VismaEAccountImport::getFormField(k, property, required)));
                // Names and fields are appended together, so position n in one list belongs to
                // position n in the other.
                names->append(k);
                if (recordChildren && property.is_object() && value::toQString(property.value("type", Value(""))) == QLatin1String("array")) {
                    // An array property must have "items", otherwise the import stops. A missing
                    // $ref inside the items is accepted and leaves the child's schema name empty.
                    const Value &items = member(property, "items", QStringLiteral("The array property %1 of %2").arg(k, schemaName));
                    m_children.push_back({k, name, lastSegment(value::textAt(items, "$ref").value_or(QString()))});
                }
            }
        }
        std::optional<QString> label;
        if (const Value *summary = value::find(schema, "summary"); summary && summary->is_string())
            label = value::toQString(*summary);
        // The schema name stands in for a missing description, and this text also drives the
        // choice of group and module below.
        QString description = schemaName;
        if (const Value *d = value::find(schema, "description")) {
            if (!d->is_string())
                throw GenerationError(QStringLiteral("The schema %1 has a \"description\" that is not a text").arg(schemaName));
            description = value::toQString(*d);
        }
        QString group = QStringLiteral("DEFAULT");
        // Words are tried in order until one selects a group other than DEFAULT. The comparison is
        // case-sensitive and works both ways: the group name may contain the word or the word the
        // group name. The inner loop runs to its end, so when several groups match the same word,
        // the last one in the list that has a code is used.
        for (const QString &word : description.split(QLatin1Char(' '))) {
            if (group != QLatin1String("DEFAULT"))
                break;
            for (const auto &g : m_groups) {
                if (!g || !g->groupName)
                    continue;
                if (g->groupName->contains(word) || word.contains(*g->groupName))
                    group = g->groupCode.value_or(group);
            }
        }
        // Case is ignored here, and the keyword may occur in the path name or the description. The
        // loop does not stop at a match, so the order of the keyword table matters: a later
        // matching entry overrides an earlier one.
        QString module = QStringLiteral("Document");
        for (const auto &[keyword, code] : generation_tables::moduleKeywords()) {
            if (name.toLower().contains(keyword.toLower()) || description.toLower().contains(keyword.toLower()))
                module = code;
        }
        EntityDefinition::Params params;
        params.entityPath = name;
        params.entityPathCode = code;
        params.entityName = name;
        params.parentEntityPath = parent;
        params.entityParentPathCode = parent;
        params.entityHierarchyType = EntityHierarchyType::parent;
        params.entityType = EntityType::serviceNow;
        params.entityModule = VismaEAccountImport::kApplicationCode;
        params.formFields = fields;
        params.elementNames = names;
        params.elementCount = static_cast<int>(fields->size());
        params.pathPreFix = QStringLiteral("v2");
        auto path = std::make_shared<MenuPath>();
        path->moduleApi = VismaEAccountImport::kApplicationCode;
        path->applicationCode = VismaEAccountImport::kApplicationCode;
        path->pathUrl = name;
        path->pathCode = code;
        // A top-level path is passed its own name as parent, so its URL equals its parent URL. For
        // a child these hold the name of the path whose schema had the array property.
        path->parentPathUrl = parent;
        path->parentPathCode = parent;
        path->pathPreFix = QStringLiteral("v2");
        path->moduleName = module;
        path->label = label;
        path->description = description;
        path->icon = QStringLiteral("donut_small");
        path->type = EntityType::serviceNow;
        // The verbs come from the address's path item, with "put" setting the patch flag. A child
        // is given its parent's item and so ends up with the same four flags.
        path->allowGet = item.contains("get") ? 1 : 0;
        path->allowPost = item.contains("post") ? 1 : 0;
        path->allowPatch = item.contains("put") ? 1 : 0;
        path->allowDelete = item.contains("delete") ? 1 : 0;
        path->usePathFromDataToPost = 0;
        path->enableSingleFormSubmission = 0;
        path->navigationGroup = group;
        path->entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
        return path;
    }

    std::vector<ChildPath> m_children;

private:
    // Both members are references, so the definitions and the group list must outlive the builder.
    const Value &m_definitions;
    const QList<std::shared_ptr<NavigationGroup>> &m_groups;
};

// The request is taken by value so that it lives in the coroutine's own frame while the reply is
// awaited.
QCoro::Task<std::optional<RestResponse>> restDocumentReply(RestRequest request)
{
    auto sending = RestClient::shared().sendForResponse(std::move(request));
    std::optional<RestResponse> reply = co_await std::move(sending);
    co_return reply;
}

bool loopback(const QUrl &url)
{
    return foundation::isLoopbackHost(url.host());
}

} // namespace

QString VismaEAccountImport::Outcome::summary() const
{
    return QStringLiteral("%1 menu paths (%2 of them child paths) and %3 form fields created for %4")
        .arg(paths)
        .arg(childPaths)
        .arg(fields)
        .arg(kApplicationCode);
}

// Derives every field setting from the property's schema alone, apart from the required flag,
// which needs the schema's list of names. A property that is not an object throws, as does a
// description that is neither text nor null.
MenuFormField VismaEAccountImport::getFormField(const QString &name, const Value &v, const QStringList &required)
{
    if (!v.is_object())
        throw GenerationError(QStringLiteral("The property %1 is not an object").arg(name));
    const bool array = lowerText(v, "type") == QLatin1String("array");
    MenuFormField field(name);
    field.label = foundation::getCapitalWords(name);
    field.title = field.label;
    if (const Value *d = value::find(v, "description")) {
        if (!d->is_string() && !d->is_null())
            throw GenerationError(QStringLiteral("The description of %1 is not a text").arg(name));
        if (d->is_string())
            field.description = value::toQString(*d);
    }
    // Arrays become hidden fields in the REFERENCE group, since their content is offered through a
    // child path instead.
    field.fieldGroup = array ? QStringLiteral("REFERENCE") : CommonUtils::getFormFieldGroup(name);
    field.inputType = inputTypeOf(v);
    field.isHidden = array;
    // An explicit readOnly wins over the default, even for an array. Without one, arrays are
    // read-only and other fields are editable.
    field.isReadonly = value::find(v, "readOnly") ? lowerText(v, "readOnly") == QLatin1String("true") : array;
    // Only properties of format "uuid" take part in keys. "Id" becomes the primary key whatever
    // its case, and a uuid "CustomerId" becomes a foreign key. An "id" of another format is
    // neither.
    const bool uuid = lowerText(v, "format") == QLatin1String("uuid");
    field.isPrimaryKey = uuid && name.toLower() == QLatin1String("id");
    field.isForeignKey = uuid && name.toLower() != QLatin1String("id");
    field.isRequired = required.contains(name);
    // An absent, null or non-numeric maxLength leaves the field without a limit. A numeric one
    // whose text does not parse as an int, for instance because it is too large, throws.
    if (const Value *m = value::find(v, "maxLength"); m && !m->is_null() && CommonUtils::isNumeric(*m)) {
        bool whole = false;
        const int n = value::toQString(*m).toInt(&whole);
        if (!whole)
            throw GenerationError(QStringLiteral("The maxLength of %1 is not a whole number").arg(name));
        field.maxLength = n;
    }
    field.sequence = 10;
    field.selectPathCode = QString();
    field.applicationCode = kApplicationCode;
    // Enum values are paired by position with the comma-separated pieces of the description,
    // keeping what follows the last "=". Values 0 and 1 with "0 = Draft, 1 = Sent" give {"0":
    // "Draft", "1": "Sent"}. A value with no piece at its position gets a label made from the
    // value itself.
    if (const Value *e = value::find(v, "enum"); e && e->is_array()) {
        QStringList labels;
        if (const Value *d = value::find(v, "description"); d && d->is_string()) {
            for (const QString &piece : value::toQString(*d).split(QLatin1Char(',')))
                labels << piece.trimmed();
        }
        Value map = Value::object();
        for (size_t i = 0; i < e->size(); ++i) {
            const QString key = value::toQString((*e)[i]);
            const QString shown = static_cast<qsizetype>(i) < labels.size()
                ? labels.at(static_cast<qsizetype>(i)).section(QLatin1Char('='), -1).trimmed()
                : foundation::getCapitalWords(key);
            map[key.toStdString()] = shown.toStdString();
        }
        // An empty enum leaves selectList unset instead of storing an empty object.
        if (!map.empty())
            field.selectList = std::make_shared<Value>(std::move(map));
    }
    return field;
}

// Works on the document in memory and touches neither network nor database. childCount may be
// null; otherwise it receives the number of child paths actually created.
MenuPath::PathList VismaEAccountImport::buildPaths(const Value &document, const QList<std::shared_ptr<NavigationGroup>> &groups,
                                                   int *childCount)
{
    if (!document.is_object())
        throw GenerationError(QStringLiteral("The REST document is not a JSON object"));
    const Value &paths = member(document, "paths", QStringLiteral("The REST document"));
    const Value *definitions = value::find(document, "definitions");
    // A named object, because the builder keeps a reference to it when the document has no
    // definitions. That absence is reported only once an address needs a schema.
    const Value none = Value::object();
    Builder builder(definitions ? *definitions : none, groups);
    MenuPath::PathList out;
    QHash<QString, Value> itemsByName;
    for (const auto &[address, item] : paths.items()) {
        const QString a = QString::fromStdString(address);
        // An address with a placeholder, such as "/v2/customers/{id}", names a single record and
        // not a collection.
        if (a.contains(QLatin1Char('{')))
            continue;
        if (!item.is_object())
            throw GenerationError(QStringLiteral("The path item %1 is not an object").arg(a));
        if (!item.contains("get"))
            continue;
        const QString name = lastSegment(a);
        const QString where = QStringLiteral("The GET of %1").arg(a);
        const Value &schema = member(member(member(member(item, "get", where), "responses", where), "200", where), "schema", where);
        // The schema's first member is read whatever its key is, so it has to be a text that holds
        // the reference.
        if (!schema.is_object() || schema.empty() || !schema.begin()->is_string())
            throw GenerationError(QStringLiteral("The GET response schema of %1 names no schema").arg(a));
        QString reference = value::toQString(*schema.begin());
        // Unwraps a generic response type: "#/definitions/Page[CustomerApi]" is cut to
        // "CustomerApi]" and then to "CustomerApi". A reference without brackets passes through
        // unchanged, and lastSegment then removes its "#/definitions/" part.
        reference = reference.section(QLatin1Char('['), -1).remove(QLatin1Char(']'));
        const QString schemaName = lastSegment(reference);
        if (!definitions)
            throw GenerationError(QStringLiteral("The REST document has no \"definitions\""));
        // Kept for the second pass, where each child looks its parent's item up by this name.
        itemsByName.insert(name, item);
        if (auto path = builder.createPath(name, name, item, schemaName, name, true))
            out.append(path);
    }
    const std::vector<ChildPath> children = builder.m_children;
    int made = 0;
    for (const ChildPath &child : children) {
        // An "Addresses" array under "customers" gets the code "customers_Addresses", while its
        // URL stays "Addresses".
        const QString code = child.parentPathName + QLatin1Char('_') + child.fieldName;
        // Children whose schema is not defined, such as arrays of plain values, return null here
        // and are neither added nor counted.
        if (auto path = builder.createPath(child.fieldName, code, itemsByName.value(child.parentPathName), child.childEntityName,
                                           child.parentPathName, false)) {
            out.append(path);
            ++made;
        }
    }
    if (childCount)
        *childCount = made;
    return out;
}

// The parameters are taken by value because the coroutine may be suspended while the document is
// fetched.
QCoro::Task<VismaEAccountImport::Outcome> VismaEAccountImport::createMenus(QString address, GenerationProgress::Sink progress,
                                                                           DeveloperLogSink log)
{
    const QUrl url(address);
    // Plain http is accepted only when the host is a loopback one; any other scheme or an invalid
    // address fails before the cache or network is consulted.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && loopback(url))))
        throw GenerationError(QStringLiteral("The REST document address %1 is not an https address").arg(address));
    Value document;
    CacheState &cache = CacheState::instance();
    // The key is the address exactly as given, so two spellings of one address are kept
    // separately. The iterator is used only here, before anything is awaited.
    if (const auto kept = cache.genericDataCacheWithUrl.constFind(address); kept != cache.genericDataCacheWithUrl.constEnd()) {
        document = *kept;
    } else {
        if (progress)
            progress(GenerationProgress{QStringLiteral("Reading the REST document")});
        RestRequest request;
        request.url = url;
        // The lambda captures the request by copy and sends a fresh copy on each call, so it does
        // not depend on this scope.
        ConnectorFetch::Send send = [request] { return restDocumentReply(request); };
        auto reading = ConnectorFetch::readOrSayWhy(std::move(send), address, QStringLiteral("The REST document"));
        const std::optional<Value> parsed = co_await std::move(reading);
        if (!parsed || !parsed->is_object())
            throw GenerationError(QStringLiteral("The reply of %1 is not a JSON object").arg(address));
        document = *parsed;
        // Reached only after the reply has proved to be a JSON object, so a failed or unreadable
        // reply is fetched again next time.
        CacheState::instance().genericDataCacheWithUrl.insert(address, document);
    }
    QList<std::shared_ptr<NavigationGroup>> groups;
    for (auto &group : LocalDataRepository::getAllRecordsAsObjects<NavigationGroup>())
        groups.append(std::make_shared<NavigationGroup>(std::move(group)));
    if (progress)
        progress(GenerationProgress{QStringLiteral("Building menu paths")});
    Outcome outcome;
    // Runs before the transaction below, so an exception from the conversion leaves the database
    // as it was.
    const MenuPath::PathList paths = buildPaths(document, groups, &outcome.childPaths);
    DeveloperLog::write(log, QStringLiteral("paths is ") + QString::fromStdString(document.value("paths", Value()).dump()));
    if (progress)
        progress(GenerationProgress{QStringLiteral("Writing menu paths and form fields")});
    {
        // Nothing is awaited inside this block, so the coroutine cannot be suspended with the
        // transaction open. If the insert throws, the commit is not reached.
        Database &db = DbConnection::instance().database();
        Transaction transaction(db);
        const MetadataStatements::Written written = MetadataStatements::insertMenuPaths(db, paths, kApplicationCode);
        transaction.commit();
        // These totals are what the insert reports, while childPaths was counted during building.
        outcome.paths = written.paths;
        outcome.fields = written.fields;
    }
    DeveloperLog::write(log, QStringLiteral("---------------------Completed Menu Creation----------------------------- %1")
                                 .arg(outcome.paths));
    co_return outcome;
}
