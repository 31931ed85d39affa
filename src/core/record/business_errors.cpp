/*
 * Turns the answer to a REST write into a document's status, message and field values. The HTTP
 * status is judged first, then the body is searched for error markers, because a 200 can still
 * carry a refused transaction. After a stored write the answered values and links are copied into
 * the document, which leaves it ready for an update. The field texts and formData are written
 * together, so both hold the same value.
 */
#include "core/record/business_errors.h"

#include "core/connectors/http_error.h"
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/net/row_address.h"
#include "core/record/cloud_save_logging.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/session_log.h"

#include <QUrl>

namespace BusinessErrors {

namespace {

const QString kWrongData =
    QStringLiteral("\nTransaction failed because of wrong data. Check the logMessage for details.");

// Only these three count as stored. Another 2xx, such as 202, takes the failure path and shows the
// raw body.
bool savedStatus(int status) { return status == 200 || status == 201 || status == 204; }
// A 405 body is read for markers and a message like a success, but the document still ends as
// updateFailed.
bool examinedStatus(int status) { return savedStatus(status) || status == 405; }

// The texts the markers point at, each on a line of its own.
QString markerDetails(const Value &answer)
{
    // The first source that yields a text wins: ErrorExplanation, then error.message, then the
    // ErrorMessages inside arrays.
    if (const Value *explanation = value::find(answer, "ErrorExplanation"))
        return QLatin1Char('\n') + value::toQString(*explanation);
    if (const Value *error = value::find(answer, "error"); error && error->is_object()) {
        if (const Value *message = value::find(*error, "message"); message && !message->is_null()) {
            // OData V2 writes {"message":{"value":...}}, V4 the text itself.
            if (message->is_object()) {
                const Value *text = value::find(*message, "value");
                return QLatin1Char('\n') + (text ? value::toQString(*text) : QString());
            }
            return QLatin1Char('\n') + value::toQString(*message);
        }
    }
    // Reached when neither text above was found. An answer
    // {"items":[{"ErrorMessages":"A"},{"ErrorMessages":"B"}]} gives A and B on two lines. Only
    // arrays directly under the answer are searched, and nothing found gives an empty text.
    QString lines;
    for (const auto &[key, member] : answer.items()) {
        if (!member.is_array())
            continue;
        for (const Value &element : member) {
            if (!element.is_object())
                continue;
            if (const Value *messages = value::find(element, "ErrorMessages"); messages && !messages->is_null())
                lines += QLatin1Char('\n') + value::toQString(*messages);
        }
    }
    return lines;
}

void putFormData(FormHeader &document, const std::string &key, const QString &text)
{
    // A text key can only be set on a JSON object, so a missing or different value is replaced by
    // an empty object first.
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    (*document.formData)[key] = toStd(text);
}

// The id the back end gave a new row goes into the record's key fields.
void takeInsertedId(FormHeader &document, const Value &lastInsertId)
{
    const QString text = value::toQString(lastInsertId);
    // An id that yields no integer counts as 0, and 0 or less leaves the document untouched.
    const qint64 id = StringExtension::isNotNull(text) ? CommonUtils::getInt(lastInsertId).value_or(0) : 0;
    if (id <= 0 || !document.formFields)
        return;
    for (std::size_t i = 0; i < document.formFields->size(); ++i) {
        // Walking by index with a pointer of its own keeps the loop valid even if ownField
        // replaces this entry in the list.
        const std::shared_ptr<MenuFormField> seen = (*document.formFields)[i];
        if (!seen || !seen->name || !seen->isPrimaryKey.value_or(false))
            continue;
        // The id is this record's: a line writes it into a field of its own.
        const std::shared_ptr<MenuFormField> field = document.ownField(seen);
        // The shown text, the default and the form data all take the id, so no later reader finds
        // the key still empty.
        document.fieldTexts->setText(*field, text);
        field->defaultValue = text;
        putFormData(document, toStd(*field->name), text);
    }
}

} // namespace

// The flag may be a boolean or exactly the text "true". For "error" mere presence is enough, so
// {"error":null} counts as a failure too. An answer that is no object has no marker.
bool hasErrorMarker(const Value &answer)
{
    if (!answer.is_object())
        return false;
    if (const Value *flag = value::find(answer, "ErrorsExistFlag")) {
        if ((flag->is_boolean() && flag->get<bool>()) || (flag->is_string() && flag->get<std::string>() == "true"))
            return true;
    }
    if (const Value *status = value::find(answer, "ReturnStatus"); status && status->is_string()
                                                                     && status->get<std::string>() == "ERROR")
        return true;
    return answer.contains("error");
}

QString logBusinessErrorFromRestReturn(FormHeader &document, const Value &answer, std::optional<int> statusCode,
                                       const std::optional<QString> &path, const QString &body,
                                       const AppInstance *instance)
{
    QString message;
    qCDebug(lcCloudSave) << "write answered" << (statusCode ? QString::number(*statusCode) : QStringLiteral("nothing"))
                        << "for" << path.value_or(QString());
    qCDebug(lcCloudSavePayload).noquote() << "answer body:" << body;

    // An array or null answer becomes an empty object, so it carries no marker, and with a 200 it
    // passes as a success that fills no fields.
    const Value map = answer.is_object() ? answer : Value::object();
    if (statusCode && examinedStatus(*statusCode)) {
        // Markers are checked before any field is touched, so a refused transaction leaves the
        // document's values as the user typed them.
        if (hasErrorMarker(map)) {
            message += kWrongData + markerDetails(map);
            document.status = FormHeaderStatus::updateFailed;
        } else {
            if (const Value *text = value::find(map, "message")) {
                message += QLatin1Char('\n') + value::toQString(*text);
                // The id is looked for only beside a message; without one the whole answer becomes
                // the message.
                if (const Value *inserted = value::find(map, "lastInsertId")) {
                    message += QStringLiteral("\nlastInsertId is") + value::toQString(*inserted);
                    // A 405 may name an id in the message, but it must not enter the key fields,
                    // since no row exists under it.
                    if (savedStatus(*statusCode))
                        takeInsertedId(document, *inserted);
                }
            } else {
                message += QLatin1Char('\n') + value::dump(map);
            }
            if (savedStatus(*statusCode)) {
                document.status = FormHeaderStatus::updated;
                // Runs after takeInsertedId, so a key value the answer gives under the field's own
                // name replaces the inserted id.
                updateFormDataAfterPost(document, map, instance);
            } else {
                // 405: the server refused the method; nothing was stored.
                document.status = FormHeaderStatus::updateFailed;
            }
        }
    } else if (statusCode == 412) {
        // 412 is HTTP's Precondition Failed; the user gets the stale-record text in place of the
        // server's body.
        message += QLatin1Char(' ') + StaleRecordError::message;
        document.status = FormHeaderStatus::updateFailed;
    } else {
        // Every other status lands here, and so does a request that got no status at all.
        message += QLatin1Char(' ') + body;
        document.status = FormHeaderStatus::updateFailed;
    }

    document.statusMessage = message;
    if (StringExtension::isNotNull(message)) {
        // Successes are logged and shown the same way as failures, in the same colour.
        shell::updateSessionLog(message, QColor(0xff, 0x6e, 0x40), path);
        shell::showLastSessionLog();
    }
    return message;
}

void updateFormDataAfterPost(FormHeader &document, const Value &answer, const AppInstance *instance)
{
    if (document.formFields && answer.is_object()) {
        for (const auto &field : *document.formFields) {
            if (!field || !field->name)
                continue;
            // Fields are matched by their exact name. One the server leaves out keeps its present
            // text, while an answered null counts as present and is copied.
            const Value *answered = value::find(answer, toStd(*field->name));
            if (!answered)
                continue;
            const QString text = value::toQString(*answered);
            document.fieldTexts->setText(*field, text);
            putFormData(document, toStd(*field->name), text);
        }
    }
    document.formViewMode = FormViewMode::update;
    // The path stays empty unless a self link below is accepted; fullEntityPath keeps its old
    // value until then.
    document.entityPath.reset();

    const Value *links = value::find(answer, "links");
    if (!links || !links->is_array())
        return;
    for (const Value &link : *links) {
        const Value *rel = value::find(link, "rel");
        const Value *href = value::find(link, "href");
        if (!rel || !href)
            continue;
        const QString relText = value::toQString(*rel);
        const QString hrefText = value::toQString(*href);
        if (relText != QLatin1String("self") && relText != QLatin1String("child"))
            continue;
        const EntityDefinition *definition = document.entityDefinition.get();
        // The self link is checked as an address to write to, a child link as one to read. Without
        // an entity definition no link is followed.
        const std::optional<net::RequestAddress> followed =
            definition ? RowAddress::recordAddress(hrefText, *definition, instance,
                                                   relText == QLatin1String("self") ? net::RequestAddress::Use::write
                                                                                    : net::RequestAddress::Use::read)
                       : std::nullopt;
        if (!followed) {
            // Only host and path are logged, which keeps a query string out of the log. The
            // remaining links are still tried.
            qCWarning(lcCloudSave) << "a" << relText << "link of a saved record leads out of the entity's service and"
                                   << "was not taken:" << QUrl(hrefText).host() << QUrl(hrefText).path();
            continue;
        }
        if (relText == QLatin1String("self")) {
            document.entityPath = followed->text();
            document.fullEntityPath = followed->held();
        } else if (const Value *name = value::find(link, "name")) {
            // A child link whose name matches no child form is passed over.
            if (const auto child = document.childForms ? document.childForms->value(value::toQString(*name)) : nullptr)
                child->fullEntityPath = followed->held();
        }
    }
}

} // namespace BusinessErrors
