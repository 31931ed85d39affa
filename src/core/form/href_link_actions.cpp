/*
 * Carries out what a form's link asks for and answers with a map of values. One coroutine picks
 * the road in a fixed order: local update, local read, SAP read, record action, then a plain read
 * that may turn out to be a download. The local roads end before an instance is looked up. The
 * remote ones first turn the link into an address inside the record's service and send nothing
 * without one. A download is recognised by its headers, named from them, written through FileUtils
 * and then announced through the notices, whose default sits in one slot shared by the process.
 */
#include "core/form/href_link_actions.h"

#include "core/connectors/app_instance_view.h"
#include "core/connectors/rest_service.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/document/form_header_utils.h"
#include "core/form/document_instance.h"
#include "core/foundation/file_utils.h"
#include "core/foundation/service_slot.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/request_address.h"
#include "core/net/row_address.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcLinkActions, "pontum.form.links")

namespace {

ServiceSlot<LinkActionNotices *> g_defaultNotices("file download notices");

const QString kActionDone = QStringLiteral("Action is successfully completed ");
const QString kFileSaved = QStringLiteral("File is saved to ");

bool isSapKind(std::optional<EntityType> kind)
{
    // An empty optional equals none of these values, so a document without a definition is not SAP
    // and goes on to the later roads.
    return kind == EntityType::sapHana || kind == EntityType::sapHanaCloud || kind == EntityType::sapHanaCloudSimilar;
}

bool isDynamicsKind(std::optional<EntityType> kind)
{
    return kind == EntityType::msDynamics || kind == EntityType::msDynamicsBusiness;
}

std::optional<EntityType> kindOf(const FormHeader &document)
{
    return document.entityDefinition ? document.entityDefinition->entityType : std::nullopt;
}

// "Action Message : <body> " as the back end worded it; the status when it said nothing.
QString actionMessage(const RestResponse &response)
{
    // A body of blanks counts as no words: status 503 with such a body gives "Action Message :
    // HTTP 503 ". Otherwise the body is quoted untrimmed.
    const QString text = response.body.trimmed().isEmpty() ? QStringLiteral("HTTP %1").arg(response.statusCode)
                                                           : response.body;
    return QStringLiteral("Action Message : ") + text + QLatin1Char(' ');
}

// Only a 2xx is done: a 3xx (a sign-in page, a moved address) did not do what was asked.
bool isFailure(const RestResponse &response)
{
    return !response.isSuccess();
}

// A link the server wrote into the record (an Oracle "links" entry, an SAP "__deferred" uri, a
// ServiceNow reference "link", a Dynamics action on the record's own address) as the address a
// request goes to: through ServerLink's rule only, inside the service of the record's entity on the
// instance. A link into another service on the same host, one that climbs, the service root itself
// or anything elsewhere gives none, and nothing is sent.
std::optional<net::RequestAddress> linkAddress(const std::shared_ptr<AppInstance> &instance, const FormHeader &document,
                                               const QString &link, net::RequestAddress::Use use)
{
    // The definition is dereferenced just below and sets the service the link must stay in, so
    // without it no link can be accepted.
    if (!instance || !document.entityDefinition)
        return std::nullopt;
    const std::optional<net::RequestAddress> address =
        RowAddress::recordAddress(link.trimmed(), *document.entityDefinition, instance.get(), use);
    // Only the path is logged, which keeps a query and its values out of the log.
    if (!address)
        qCWarning(lcLinkActions) << "link outside the record's service not followed:" << QUrl(link.trimmed()).path();
    return address;
}

const QString kOutsideService =
    QStringLiteral("The link leads outside the record's service on its instance; nothing was sent.");

// One control character voids the whole text instead of being cut out. The caller sees an empty
// name and moves on to its next candidate.
QString withoutControls(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    }
    return text;
}

// RFC 8187 ext-value: charset'language'percent-encoded.
std::optional<QString> decodeExtValue(const QString &value)
{
    // For "UTF-8''b%20c.txt" the quotes stand at 5 and 6, the charset becomes "utf-8" and the rest
    // decodes to "b c.txt". The language between the quotes is ignored. Fewer than two quotes or
    // another charset gives no value, so the plain file name can still be used.
    const qsizetype first = value.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : value.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0)
        return std::nullopt;
    const QString charset = value.left(first).trimmed().toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1).toLatin1());
    if (charset == QLatin1String("utf-8"))
        return QString::fromUtf8(bytes);
    if (charset == QLatin1String("iso-8859-1"))
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

// Splits "attachment; filename=\"a;b.pdf\"; x=y" into its parameters, keeping quoted text whole.
QList<std::pair<QString, QString>> dispositionParameters(const QString &header)
{
    // Works in two passes: the first cuts at semicolons outside quotes, the second splits each
    // part at its first "=" and unquotes the value. Names come out in lower case, and a part
    // without "=", such as "attachment", is dropped.
    QList<std::pair<QString, QString>> parameters;
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QChar c = header.at(i);
        // An escaped character is copied together with its backslash, so an escaped quote does not
        // end the quoted text. The backslash has to stay because the second pass removes it.
        if (quoted && c == QLatin1Char('\\') && i + 1 < header.size()) {
            current += c;
            current += header.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last parameter has no semicolon after it and would be lost without this.
    parts.append(current);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            QString unquoted;
            for (qsizetype i = 1; i < value.size() - 1; ++i) {
                // The bound leaves out the closing quote, so a backslash right before it is kept
                // as a plain character.
                if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size() - 1)
                    ++i;
                unquoted += value.at(i);
            }
            value = unquoted;
        }
        parameters.append({part.left(eq).trimmed().toLower(), value});
    }
    return parameters;
}

QString fallbackFileName()
{
    using namespace std::chrono;
    // The microseconds since the epoch keep names of successive downloads apart. The name has no
    // extension, as nothing is known about the content here.
    return QStringLiteral("zandoro_")
        + QString::number(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

Value objectEntriesOf(const Value &list)
{
    // Flattens a list into one object. A key met again takes the later value, so
    // [{"a":1},{"a":2,"b":3}] gives {"a":2,"b":3}; elements that are not objects are skipped.
    Value merged = Value::object();
    for (const Value &element : list) {
        if (!element.is_object())
            continue;
        for (const auto &[key, v] : element.items())
            merged[key] = v;
    }
    return merged;
}

QString linkTextOf(const FormHeader &document, const char *key)
{
    // A document without data and one without text under the key fail alike, so callers get a real
    // text or an exception.
    const std::optional<QString> text = document.formData ? value::textAt(*document.formData, key) : std::nullopt;
    if (!text)
        throw std::invalid_argument(std::string("the document has no text under \"") + key + "\"");
    return *text;
}

} // namespace

HrefLinkActions::HrefLinkActions(FileUtils &files, LinkActionNotices *notices) : m_files(&files), m_notices(notices) {}

// The installed notices are read once, here. An object built before a later setDefaultNotices
// keeps the pointer it got.
HrefLinkActions::HrefLinkActions() : HrefLinkActions(FileUtils::instance(), g_defaultNotices.get()) {}

LinkActionNotices *HrefLinkActions::setDefaultNotices(LinkActionNotices *notices)
{
    return g_defaultNotices.set(notices);
}

// The parameters are taken by value so that they live in the coroutine's frame across each wait.
// Being a coroutine, it hands its exceptions to whoever awaits the task. The order of the branches
// matters: each one returns, and a later one relies on the earlier cases being gone.
QCoro::Task<std::optional<Value>> HrefLinkActions::completeHrefLinkAction(QObject *context, QString link,
                                                                          std::shared_ptr<AppInstance> appInstance,
                                                                          std::shared_ptr<FormHeader> formHeader,
                                                                          std::optional<HrefLinkAction> hrefLinkAction,
                                                                          std::optional<HrefLinkType> hrefLinkType)
{
    // This object may be a temporary: everything used after a suspension lives in the frame.
    FileUtils &files = *m_files;
    LinkActionNotices *notices = m_notices;
    // The screen may be destroyed while a request is under way; the guarded pointer then reads
    // null instead of dangling.
    const QPointer<QObject> screen(context);
    if (!formHeader)
        throw std::invalid_argument("a link action needs the record's document");

    Value result = Value::object();
    if (!appInstance && !formHeader->entityDefinition)
        throw std::invalid_argument("a link action needs an instance or an entity definition");
    const HrefLinkAction action = hrefLinkAction.value_or(HrefLinkAction::get);
    const std::optional<EntityType> kind = kindOf(*formHeader);

    // Both local actions are settled before the instance is resolved, so they work without a
    // connection.
    if (action == HrefLinkAction::localUpdate) {
        updateLocalVariables(link, *formHeader);
        co_return result;
    }
    if (action == HrefLinkAction::localGet) {
        const std::optional<std::vector<Value>> rows = getLocalData(link);
        // An empty link gives an absent answer, while a query without matches gives an empty list.
        if (!rows)
            co_return std::nullopt;
        co_return Value(*rows);
    }
    // A request needs an instance: the answer tells the user which one is missing, where an
    // empty answer would read as "no records".
    if (!appInstance) {
        QString missing;
        try {
            // The lookup reports a missing instance by throwing a runtime_error, whose text
            // becomes the user's message. Other exception types pass on to the caller.
            appInstance = DocumentInstances::required(*formHeader);
        } catch (const std::runtime_error &e) {
            missing = QString::fromUtf8(e.what());
        }
        if (!appInstance) {
            // Answers to action links carry the "Action Message : " prefix, as they do on the
            // action road below; a read gets the bare text.
            result["error"] = toStd(hrefLinkType == HrefLinkType::action
                                        ? QStringLiteral("Action Message : ") + missing + QLatin1Char(' ')
                                        : missing);
            co_return result;
        }
    }

    // This test comes before the one for action links, so with an SAP kind the link is read
    // whatever its type. There is no try block here: a failed request or a malformed answer
    // reaches the caller as an exception.
    if (isSapKind(kind)) {
        const std::optional<net::RequestAddress> target = linkAddress(appInstance, *formHeader, link, net::RequestAddress::Use::read);
        if (!target) {
            result["error"] = toStd(kOutsideService);
            co_return result;
        }
        const std::shared_ptr<RestService> service = RestService::init(appInstance);
        // The status of this request's own reply: the connector's last reply may be another's.
        auto reading = service->get(*target, ReadBudget::page());
        const std::optional<RestResponse> response = co_await std::move(reading);
        // Only 200 is decoded as records; another status becomes an error text. With no response
        // at all the answer stays an empty object.
        if (response && response->statusCode == 200) {
            const std::optional<Value> decoded = value::parse(response->body);
            const Value *d = decoded ? value::find(*decoded, "d") : nullptr;
            if (!d || !d->is_object())
                throw std::runtime_error("the SAP answer holds no \"d\" object");
            // A collection arrives as {"d":{"results":[...]}} and a single record as {"d":{...}}.
            // In the second case "items" holds that one object, not a list.
            const Value *results = value::find(*d, "results");
            result["items"] = results ? *results : *d;
        } else if (response) {
            // A refused read is no empty list: the user is told what the server said.
            result["error"] = toStd(actionMessage(*response));
        }
        co_return result;
    }

    // Everything on this road runs inside the try, so a missing address, a refused request or a
    // broken connection ends as an "error" entry and not as an exception.
    if (hrefLinkType == HrefLinkType::action) {
        try {
            Value body = Value::object();
            const EntityDefinition *definition = formHeader->entityDefinition.get();
            // The merged changes go in first. The name entries added below then overwrite an equal
            // key from the record.
            if (definition && definition->enableSingleFormSubmission == 1)
                body = FormHeaderUtils(formHeader).mergeChangedDataForSingleFormSubmission();
            // The text after the last slash: a link ending in "/orders/7/action/submit" gives
            // "submit".
            const QString actionName = link.section(QLatin1Char('/'), -1);
            QString address = link;
            HrefLinkAction method = action;
            // A bound action is addressed below the record's own path, so the link "post" becomes
            // "<record path>/Microsoft.NAV.post". It is posted whatever action was asked for, and
            // the name travels in the address, not in the body.
            if (isDynamicsKind(kind)) {
                if (!formHeader->fullEntityPath)
                    throw std::invalid_argument("the record has no address for its bound action");
                address = formHeader->fullEntityPath->text() + QStringLiteral("/Microsoft.NAV.") + link;
                method = HrefLinkAction::post;
            } else if (kind == EntityType::oracleCloudSimilar) {
                body["action"] = toStd(actionName);
                // The key is present even without record data, as an explicit null.
                body["formData"] = formHeader->formData ? *formHeader->formData : Value(nullptr);
            } else {
                body["name"] = toStd(actionName);
                // An action link is the record's address, "/action/" and the name: the request
                // goes to the record. Any other link is sent as it is.
                const QString suffix = QStringLiteral("/action/") + actionName;
                // A link ending in "/orders/7/action/submit" is cut to "/orders/7", with "submit"
                // already in the body. The test for an empty name matters because a link ending in
                // "/action/" would otherwise match the suffix and be cut too.
                if (!actionName.isEmpty() && link.endsWith(suffix))
                    address = link.left(link.size() - suffix.size());
            }
            // A change acts at the record's path (no query of the link's own, no climb); a read
            // follows the link as it stands. Either only inside the record's service.
            const std::optional<net::RequestAddress> target = linkAddress(
                appInstance, *formHeader, address,
                method == HrefLinkAction::get ? net::RequestAddress::Use::read : net::RequestAddress::Use::write);
            if (!target) {
                result["error"] = toStd(QStringLiteral("Action Message : ") + kOutsideService + QLatin1Char(' '));
                co_return result;
            }

            const std::shared_ptr<RestService> service = RestService::init(appInstance);
            std::optional<RestResponse> response;
            // The body goes out with a patch or a post only. Any action other than get, delete and
            // patch ends as a post.
            if (method == HrefLinkAction::get) {
                auto reading = service->get(*target, ReadBudget::page());
                response = co_await std::move(reading);
            } else {
                if (method == HrefLinkAction::delete_)
                    response = co_await service->delete_(*target);
                else if (method == HrefLinkAction::patch)
                    response = co_await service->patch(*target, body);
                else
                    response = co_await service->post(*target, body, hrefLinkType);
            }
            // No reply object means there is nothing to report, which callers can tell apart from
            // an empty map.
            if (!response)
                co_return std::nullopt;
            if (response->body.isEmpty()) {
                if (isFailure(*response))
                    result["error"] = toStd(actionMessage(*response));
                else
                    result["message"] = toStd(kActionDone);
                co_return result;
            }
            // An object replaces the answer whole and a list is flattened into one object. Text
            // that does not parse, or a bare number or string, leaves the answer empty.
            if (const std::optional<Value> decoded = value::parse(response->body)) {
                if (decoded->is_object())
                    result = *decoded;
                else if (decoded->is_array())
                    result = objectEntriesOf(*decoded);
            }
            // Set after the body was copied in, so the message built here replaces an "error"
            // entry the server may have sent itself.
            if (isFailure(*response))
                result["error"] = toStd(actionMessage(*response));
        } catch (const std::exception &e) {
            qCWarning(lcLinkActions) << "link action failed:" << e.what();
            // A request that failed before any reply (a refused redirect, no connection) is a
            // failure the user sees, never a silent nothing.
            result["error"] = toStd(QStringLiteral("Action Message : ") + QString::fromUtf8(e.what()) + QLatin1Char(' '));
        }
        co_return result;
    }

    try {
        const std::optional<net::RequestAddress> target = linkAddress(appInstance, *formHeader, link, net::RequestAddress::Use::read);
        if (!target) {
            result["error"] = toStd(kOutsideService);
            co_return result;
        }
        // From here a definition is certain, since linkAddress gives no address without one.
        const std::shared_ptr<RestService> service = RestService::init(appInstance);
        // The link may name a file to download: the budget of a download, not of a page.
        auto reading = service->get(*target, ReadBudget::download());
        const std::optional<RestResponse> response = co_await std::move(reading);
        if (!response)
            co_return result;
        // An error page is neither a list nor a file to keep.
        if (isFailure(*response)) {
            result["error"] = toStd(actionMessage(*response));
            co_return result;
        }
        // The headers decide before the body is parsed, so an attachment that happens to hold JSON
        // is saved as a file and not shown as a list.
        if (checkIfFileData(response->headers)) {
            // A missing header reads as empty text, which holds no parameters, so the fallback
            // name is used.
            const QString name =
                downloadFileName(response->headers.value(QStringLiteral("content-disposition")))
                    .value_or(fallbackFileName());
            // A fresh object is built on the files reference from the frame, because the one this
            // was called on may be gone after the wait above.
            const QString path = HrefLinkActions(files).downLoadFile(response->bytes, name);
            const QString message = kFileSaved + path;
            if (notices) {
                FileSavedNotice notice{.message = message, .path = path};
                // The wait lasts until the dialog is closed, so the caller gets the answer only
                // then. The file is already written by this point.
                co_await notices->showFileSaved(screen.data(), std::move(notice));
            }
            result["message"] = toStd(message);
            co_return result;
        }
        // An object that has "items" is passed on whole, keeping its other entries. Other objects
        // and lists are wrapped: {"a":1} becomes {"items":{"a":1}}.
        if (const std::optional<Value> decoded = value::parse(response->body)) {
            if (decoded->is_object() && decoded->contains("items"))
                result = *decoded;
            else if (decoded->is_object() || decoded->is_array())
                result["items"] = *decoded;
        }
    } catch (const std::exception &e) {
        qCWarning(lcLinkActions) << "link read failed:" << e.what();
    }
    co_return result;
}

// The lookups are exact, so the map must hold its header names in lower case.
bool HrefLinkActions::checkIfFileData(const QMap<QString, QString> &headers)
{
    const auto type = headers.constFind(QStringLiteral("content-type"));
    if (type != headers.constEnd() && type->contains(QLatin1String("file_download")))
        return true;
    const auto disposition = headers.constFind(QStringLiteral("content-disposition"));
    return disposition != headers.constEnd() && disposition->contains(QLatin1String("attachment"));
}

// The extended form wins wherever it stands in the header: with filename="a.txt" and
// filename*=UTF-8''b.txt the answer is "b.txt". If it cannot be decoded or cleans to nothing, the
// plain name gets its turn.
std::optional<QString> HrefLinkActions::downloadFileName(const QString &contentDisposition)
{
    std::optional<QString> extended;
    std::optional<QString> plain;
    for (const auto &[name, value] : dispositionParameters(contentDisposition)) {
        if (name == QLatin1String("filename*") && !extended)
            extended = decodeExtValue(value);
        else if (name == QLatin1String("filename") && !plain)
            plain = value;
    }
    for (const std::optional<QString> &candidate : {extended, plain}) {
        if (!candidate)
            continue;
        // A bidirectional control would show a false extension; the name keeps its real order.
        const QString clean = FileUtils::withoutBidiControls(withoutControls(*candidate)).trimmed();
        if (clean.isEmpty())
            continue;
        // Reducing to a base name comes last, on the cleaned text, so the name judged here is the
        // one that will be written.
        if (std::optional<QString> base = FileUtils::baseName(clean))
            return base;
    }
    return std::nullopt;
}

QString HrefLinkActions::downLoadFile(const QByteArray &bytes, const QString &fileName)
{
    // The path comes from createFile and is the one to show the user; callers should not rebuild
    // it from the name they passed.
    const std::optional<QString> path = m_files->createFile(FilePurpose::SaveFile, fileName, bytes);
    if (!path)
        throw std::runtime_error("the downloaded file could not be written");
    return *path;
}

std::optional<std::vector<Value>> HrefLinkActions::getLocalData(const QString &link)
{
    if (link.isEmpty())
        return std::nullopt;
    const QStringList segments = link.split(QLatin1Char('/'));
    // The table plus pairs makes an odd number of segments. "items/code/A1" has three and passes,
    // "items/code" has two and throws; "items" alone selects every row.
    if ((segments.size() - 1) % 2 != 0)
        throw std::invalid_argument("a local link needs a value for every column");
    DbConnection &connection = DbConnection::instance();
    Database &db = connection.database();
    const QString table = segments.first();
    QString sql = QStringLiteral("SELECT * FROM ") + connection.schema().quotedTable(db, table);
    QStringList conditions;
    SqlParams params;
    for (qsizetype i = 1; i + 1 < segments.size(); i += 2) {
        // The value is pushed before its condition is written, so the size of the list is already
        // the placeholder's number: the first pair gets ?1, the second ?2. Names cannot be bound,
        // so they go through the schema's quoting instead.
        params.push_back(toStd(segments.at(i + 1)));
        conditions.append(connection.schema().quotedColumn(db, table, segments.at(i))
                          + QStringLiteral(" = ?%1").arg(params.size()));
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return LocalDataRepository::runSQL(sql, params);
}

// Keys other than the two below change nothing. The document's text is read before the assignment,
// so a missing value throws and leaves the setting as it was. Without a preferences store the
// value is held in memory only.
void HrefLinkActions::updateLocalVariables(const QString &key, const FormHeader &formHeader)
{
    SettingsState &s = SettingsState::instance();
    if (key == QLatin1String("D365bcCompanyName")) {
        s.d365bcCompanyName = linkTextOf(formHeader, "name");
        if (s.prefs)
            s.prefs->setValue(key, *s.d365bcCompanyName);
    } else if (key == QLatin1String("D365bcCompanyId")) {
        s.d365bcCompanyId = linkTextOf(formHeader, "id");
        if (s.prefs)
            s.prefs->setValue(key, *s.d365bcCompanyId);
    }
}

bool HrefLinkActions::checkCreateNewEnabled(bool, const FormHeader &formHeader)
{
    const EntityDefinition *definition = formHeader.entityDefinition.get();
    if (!definition)
        return false;
    if (definition->entityType == EntityType::local)
        return true;
    // Only an explicit 0 on both sides switches editing off; one of them being anything else is
    // enough to allow it.
    return !(definition->allowPost == 0 && definition->allowPatch == 0);
}

void HrefLinkActions::getFieldTypeForRowListForFormLines(MenuFormField &field, std::shared_ptr<Value> selectList)
{
    // An empty list counts as none given, so it neither replaces the field's own list nor turns
    // the field into a select.
    const bool givenList = selectList && !selectList->empty();
    // A list outranks the name: a column "OrderDate" that has one becomes a select, not a date.
    if (field.selectList || givenList) {
        if (givenList)
            field.selectList = std::move(selectList);
        field.inputType = InputType::select;
        return;
    }
    const QString name = field.name.value_or(QString());
    const QString lower = name.toLower();
    // The length tests demand something before the ending: "OrderDate" becomes a date, while a
    // column called just "Date" falls through to text. The endings are compared in lower case, but
    // the set of flag names is searched with the name's own spelling.
    if (name.size() > 4 && lower.endsWith(QLatin1String("date")))
        field.inputType = InputType::date;
    else if (name.size() > 8 && lower.endsWith(QLatin1String("datetime")))
        field.inputType = InputType::dateTime;
    else if (MenuFormField::flagColumnNames().contains(name.trimmed()) || (name.size() > 4 && lower.endsWith(QLatin1String("flag"))))
        field.inputType = InputType::checkBox;
    else
        field.inputType = InputType::textField;
}

