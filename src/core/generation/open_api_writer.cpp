/*
 * Turns stored menu paths and their form fields into OpenAPI JSON, one document per module.
 * createFiles walks the table from moduleTitles; for each key modulePaths reads the rows,
 * buildDocument assembles the document in memory, and ReplacingWrite puts the dumped text on disk.
 * buildDocument works from its arguments and the options alone, so it can be run on hand-made
 * paths. No state passes from one module to the next, and a module's document is complete before
 * its file is touched.
 */
#include "core/generation/open_api_writer.h"

#include "core/foundation/enum_text.h"
#include "core/foundation/replacing_write.h"
#include "core/generation/descriptor_reading.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QDir>

namespace {

// An unset kind and any input type without a case of its own both come out as "string", so a newly
// added enumerator is described as text until it gets a case here.
const char *typeWord(const std::optional<InputType> &kind)
{
    if (!kind)
        return "string";
    switch (*kind) {
    case InputType::number:
        return "number";
    case InputType::switchField:
    case InputType::checkBox:
        return "boolean";
    case InputType::select:
    case InputType::json:
        return "object";
    default:
        return "string";
    }
}

// An unset flag counts as permission: unset and 1 give true, and a stored 0 gives false.
bool allowed(const std::optional<qint64> &flag) { return !flag || *flag != 0; }

std::string text(const std::optional<QString> &s) { return s.value_or(QString()).toStdString(); }

// The code must be the same string buildDocument uses as key under components/schemas, otherwise
// the reference points at nothing.
Value schemaRef(const std::string &code) { return Value{{"$ref", "#/components/schemas/" + code}}; }

// Get and post share the last form, an array of the path's schema; delete and patch answer with a
// description and no content.
Value response(const std::string &code, const char *which)
{
    // The string_view makes this a comparison of characters; == on two plain char pointers would
    // compare their addresses.
    if (std::string_view(which) == "delete")
        return Value{{"description", "The data is successfully deleted."}};
    if (std::string_view(which) == "patch")
        return Value{{"description", "The data is successfully updated."}};
    Value ok = {{"description", "The operation is successfully completed."}};
    ok["content"] = {{"application/json", {{"schema", {{"type", "array"}, {"items", schemaRef(code)}}}}}};
    return ok;
}

Value invalid() { return Value{{"description", "Validation exception/Invalid data"}}; }

// The tag is the second piece of the REST table name: "gl_period_v" gives "period". An unset name
// splits into one empty piece and therefore throws like a name without "_".
QString tagOf(const MenuPath &path)
{
    const QStringList parts = path.restTableName.value_or(QString()).split(QLatin1Char('_'));
    // The message names the path by its code, or by its address when the code is unset.
    if (parts.size() < 2)
        throw GenerationError(QStringLiteral("The path %1 has no REST table name with \"_\"; its tag cannot be formed")
                                  .arg(path.pathCode.value_or(path.pathUrl.value_or(QString()))));
    return parts.at(1);
}

} // namespace

NewRestDoc::NewRestDoc(Options options) : m_options(std::move(options)) {}

const std::vector<std::pair<QString, QString>> &NewRestDoc::moduleTitles()
{
    // The key serves twice, as address prefix in modulePaths and as part of the file name in
    // filePath, so changing one moves both.
    static const std::vector<std::pair<QString, QString>> titles{
        {"ap", "Accounts Payable"},   {"ar", "Accounts Receivable"},     {"cst", "Cost Accounting"},
        {"fa", "Fixed Asset Accounting"}, {"fp", "Forecast & Planning"}, {"gl", "General Ledger"},
        {"hr", "Human Capital Management"}, {"inv", "Inventory"},        {"mdm", "Master Data Management"},
        {"po", "Purchase Order"},     {"sd", "Sales & Distribution"},    {"wip", "Work in Process"},
    };
    return titles;
}

// Goes over the paths twice, first for the tags and then for path items and schemas. A path
// without a tag throws in the first pass, before any path item is built. Path items are keyed by
// address and schemas by path code, so of two paths with the same address or code the later one
// replaces the earlier.
Value NewRestDoc::buildDocument(const QString &title, const std::vector<PathWithFields> &paths) const
{
    const std::string docs = m_options.docsAddress.toStdString();
    Value document = Value::object();
    document["openapi"] = "3.0.1";
    document["info"] = {{"title", "REST API For Brelix " + title.toStdString() + " Module"},
                        {"description", "REST APIs are available for all documents and transactions in Brelix. You can "
                                        "find out more about Brelix at ["
                                            + docs + "](" + docs + ")."},
                        {"version", "1.0.0"}};
    // externalDocs gets the address with a closing slash, added if it is missing; the info text
    // above uses the address as it was given.
    QString docsUrl = m_options.docsAddress;
    if (!docsUrl.endsWith(QLatin1Char('/')))
        docsUrl += QLatin1Char('/');
    document["externalDocs"] = {{"description", "Find out more about Brelix"}, {"url", docsUrl.toStdString()}};
    // Trailing slashes are dropped first so that the joined address has a single one: "host//"
    // becomes "host/api/tlox/".
    QString server = m_options.sampleServer;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    document["servers"] = Value::array({Value{{"url", (server + QStringLiteral("/api/tlox/")).toStdString()}}});

    // Tags: the first path of each table group gives its label.
    Value tags = Value::array();
    // Tag names have to be unique in the document, so a later path with a known tag adds nothing,
    // not even its label.
    QStringList seenTags;
    for (const PathWithFields &p : paths) {
        const QString tag = tagOf(p.path);
        if (seenTags.contains(tag))
            continue;
        seenTags << tag;
        tags.push_back(Value{{"name", tag.toStdString()}, {"description", text(p.path.label)}});
    }
    document["tags"] = tags;

    Value pathItems = Value::object();
    Value schemas = Value::object();
    for (const PathWithFields &p : paths) {
        const MenuPath &path = p.path;
        const std::string tag = tagOf(path).toStdString();
        const std::string label = text(path.label);
        const std::string code = text(path.pathCode);
        const std::string url = text(path.pathUrl);
        QString address = path.pathUrl.value_or(QString());
        // The template marks go and the name between them stays: "line(id={{id}})" becomes
        // "line(id=id)".
        address.remove(QStringLiteral("{{")).remove(QStringLiteral("}}"));
        // The loop does not stop at a match, so with several primary-key fields the last one
        // decides. It stays unset for a path without a key, which then gets no by-key item.
        std::optional<QString> key;
        for (const MenuFormField &f : p.fields) {
            if (f.isPrimaryKey.value_or(false))
                key = f.name;
        }

        Value get = Value::object();
        get["tags"] = Value::array({tag});
        get["summary"] = "Get all " + label;
        get["description"] = "Fetches first 200 values of " + text(path.restTableName) + ". Use filters to get specific object.";
        get["operationId"] = "get" + url;
        Value parameters = Value::array();
        // OpenAPI wants each pairing of parameter name and place once. For a repeated field name
        // the first field gives the type and the required mark.
        QStringList used;
        for (const MenuFormField &f : p.fields) {
            const QString name = f.name.value_or(QString());
            if (used.contains(name))
                continue;
            used << name;
            parameters.push_back(Value{{"name", name.toStdString()},
                                       {"in", "query"},
                                       {"description", name.toStdString() + " values that need to be considered for filter"},
                                       {"required", f.isRequiredInSearch.value_or(false)},
                                       {"schema", {{"type", typeWord(f.inputType)}}}});
        }
        get["parameters"] = parameters;
        get["responses"] = {{"200", response(code, "get")},
                            {"404", {{"description", "No object found for " + code + " entity. Search with different criteria"}}},
                            {"405", invalid()}};
        // Get is described for every path, while post depends on the path's flag.
        Value collection = Value::object();
        collection["get"] = get;
        if (allowed(path.allowPost)) {
            Value post = Value::object();
            post["tags"] = Value::array({tag});
            post["summary"] = "Create a new " + label;
            post["description"] = "Post body must contain all required fields for " + label;
            post["operationId"] = "post" + url;
            post["requestBody"] = {{"description", "Enter " + label + " data that needs to be created"},
                                   {"content", {{"application/json", {{"schema", schemaRef(code)}}}}},
                                   {"required", true}};
            post["responses"] = {{"200", response(code, "post")}, {"405", invalid()}};
            collection["post"] = post;
        }
        pathItems["/" + address.toStdString()] = collection;

        // Patch and delete address one object and so need the key. When both are closed, the item
        // is still written, as an empty object.
        if (key) {
            Value byKey = Value::object();
            if (allowed(path.allowPatch)) {
                Value patch = Value::object();
                patch["tags"] = Value::array({tag});
                patch["summary"] = "Update " + label;
                patch["operationId"] = "patch" + url;
                patch["requestBody"] = {{"description", "Enter " + label + " data that needs to be updated"},
                                        {"content", {{"application/json", {{"schema", schemaRef(code)}}}}},
                                        {"required", true}};
                patch["responses"] = {{"200", response(code, "patch")}, {"405", invalid()}};
                byKey["patch"] = patch;
            }
            if (allowed(path.allowDelete)) {
                Value del = Value::object();
                del["tags"] = Value::array({tag});
                del["summary"] = "Delete " + label;
                del["operationId"] = "delete" + url;
                del["responses"] = {{"200", response(code, "delete")}, {"405", invalid()}};
                byKey["delete"] = del;
            }
            // With address "gl_period" and key "periodId" this gives
            // "/gl_period(periodId=idValue)".
            pathItems["/" + address.toStdString() + "(" + key->toStdString() + "=idValue)"] = byKey;
        }

        // Assigned by name, so here the last field of a repeated name wins, unlike the query
        // parameters, where the first does.
        Value properties = Value::object();
        for (const MenuFormField &f : p.fields) {
            // The format keeps the exact input type, which typeWord folds into a few words; a
            // field without one is written as "InputType.textField".
            properties[f.name.value_or(QString()).toStdString()] =
                Value{{"type", typeWord(f.inputType)},
                      {"format", "InputType." + (f.inputType ? toValue(*f.inputType) : QStringLiteral("textField")).toStdString()}};
        }
        schemas[code] = Value{{"type", "object"}, {"properties", properties}};
    }
    document["paths"] = pathItems;
    // Set after the loop because the document takes the schemas as they stand at this point.
    document["components"] = {{"schemas", schemas},
                              {"securitySchemes", {{"brelix_auth", {{"type", "http"}, {"scheme", "bearer"}}}}}};
    return document;
}

// The key is a bare prefix with no separator after it, so any address beginning with these letters
// belongs to the module.
std::vector<NewRestDoc::PathWithFields> NewRestDoc::modulePaths(const QString &key)
{
    MenuPathQuery query{MenuPathQuery::Condition::equals(MenuPathQuery::Column::applicationCode,
                                                         Value(kApplicationCode.toStdString())),
                        MenuPathQuery::Condition::like(MenuPathQuery::Column::pathUrl, Value(key.toStdString() + "%"))};
    // The id order carries through to the document: it decides which path labels a tag and which
    // one wins on an equal address.
    query.orderBy(MenuPathQuery::Column::id);
    std::vector<PathWithFields> out;
    for (MenuPath &path : MenuPathRepository::find(query)) {
        // The fields are fetched before the path is moved into the result. A path for which no
        // fields come back keeps an empty list and is still documented.
        std::vector<MenuFormField> fields = MenuPathRepository::getMenuFields(path.id).value_or(std::vector<MenuFormField>{});
        out.push_back(PathWithFields{std::move(path), std::move(fields)});
    }
    return out;
}

// The key is lowercased, so "GL" and "gl" name the same file.
QString NewRestDoc::filePath(const QString &key) const
{
    return QDir(m_options.outputFolder).filePath(QStringLiteral("brelix_") + key.toLower() + QStringLiteral(".json"));
}

// Works module by module and lets the first failure end the run, so the returned list exists only
// when all modules were written.
QStringList NewRestDoc::createFiles(const std::function<void(const QString &, int, int)> &progress) const
{
    QStringList written;
    const auto &titles = moduleTitles();
    // mkpath also succeeds when the folder is already there. It runs before any path is read, so
    // an unusable folder fails early.
    if (!QDir().mkpath(m_options.outputFolder))
        throw GenerationError(QStringLiteral("The folder %1 cannot be made").arg(QDir::toNativeSeparators(m_options.outputFolder)));
    int done = 0;
    for (const auto &[key, title] : titles) {
        // Called before the module is built, so `done` counts finished modules: with the 12 titles
        // it runs from 0 to 11 and does not reach 12.
        if (progress)
            progress(title, done, static_cast<int>(titles.size()));
        // If the tag of a path cannot be formed, this throws before the write, and the module's
        // earlier file stays as it was.
        const Value document = buildDocument(title, modulePaths(key));
        const QByteArray content = QByteArray::fromStdString(document.dump());
        const QString path = filePath(key);
        // A link planted under this name in the output folder is replaced, never written through.
        try {
            ReplacingWrite::write(path, content);
        } catch (const std::runtime_error &e) {
            // Turned into the same error type as the folder and tag failures, so a caller can
            // handle these three in one place.
            throw GenerationError(QString::fromUtf8(e.what()));
        }
        written << QDir::toNativeSeparators(path);
        ++done;
    }
    return written;
}
