/*
 * Reads one record over the network and hands the reply to FormRecordDecoding. load runs the
 * sequence: instanceFor picks the signed-in instance, addressFor works out the address, the
 * connector fetches it, refusalOf rejects what is no record, and the decoder fills the document.
 * On the Dynamics, ServiceNow and Salesforce or QuickBooks roads the address is stored in
 * fullEntityPath before the request, so a repeated load finds it there and uses it unchanged.
 * Failures on the way are collected in one place, where fail marks the document and throws.
 */
#include "core/record/form_record_fetch.h"

#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/record/form_record_decoding.h"
#include "core/foundation/enum_text.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/entity_address.h"
#include "core/net/rest_messages.h"
#include "core/session/host_address.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFormRecordFetch, "pontum.form.recordfetch")

namespace FormRecordFetch {

namespace {

// Encoding keeps a value from being read as part of the key syntax: "A,B=1" becomes "A%2CB%3D1",
// so its comma and equals sign cannot look like separators.
QString encodedValue(const Value &v) { return QString::fromUtf8(QUrl::toPercentEncoding(value::toQString(v))); }

QString kindText(std::optional<EntityType> kind)
{
    return kind ? toValue(*kind) : QStringLiteral("(none)");
}

const QString &requiredPath(const FormHeader &document)
{
    // Blankness is judged on the trimmed text, but the path is returned untrimmed. The result
    // refers into the document, so it is valid only while entityPath stays unchanged.
    if (!document.entityPath || document.entityPath->trimmed().isEmpty())
        throw RecordLoadError(QStringLiteral("The form names no record to read."));
    return *document.entityPath;
}

// The one prefix covers both http and https addresses.
bool isAbsolute(const QString &address) { return address.trimmed().startsWith(QLatin1String("http")); }

} // namespace

std::shared_ptr<AppInstance> instanceFor(const std::shared_ptr<AppInstance> &own, std::optional<EntityType> kind)
{
    if (own)
        return own;
    if (!kind)
        return nullptr;
    std::shared_ptr<AppInstance> only;
    int count = 0;
    // Counting the matches instead of stopping at the first is what reveals an ambiguous choice:
    // one match is returned, two give null.
    for (const std::shared_ptr<AppInstance> &active : SessionState::instance().activeSessions) {
        if (active && active->type == kind) {
            only = active;
            ++count;
        }
    }
    if (count == 1)
        return only;
    // Several matches must not reach the look-up by kind below, which is meant for the case where
    // the list has none.
    if (count > 1)
        return nullptr;
    // Sessions recorded by kind alone (the kinds that keep a single session).
    return SessionState::getAppInstance(kind);
}

QString getPrimaryKeyStrForEbs(const FormHeader &document)
{
    const EntityDefinition *definition = document.entityDefinition.get();
    if (!definition || !definition->formFields)
        throw RecordLoadError(QStringLiteral("The form's definition has no fields to find the record's key by."));
    // Missing or non-object data is treated as an empty record, which leads to "()" rather than an
    // error.
    const Value data = document.formData && document.formData->is_object() ? *document.formData : Value::object();
    QString pairs;
    // This records that the definition has key fields, not that their values were found. If key
    // fields exist but the record lacks them, the result is "()" and the row-id names are not
    // tried.
    bool keyed = false;
    for (const auto &field : std::as_const(*definition->formFields)) {
        if (!field || !field->isPrimaryKey.value_or(false) || !field->name)
            continue;
        keyed = true;
        if (const Value *v = value::find(data, toStd(*field->name)))
            pairs += *field->name + QLatin1Char('=') + encodedValue(*v) + QLatin1Char(',');
    }
    if (!keyed) {
        // Each entry pairs the name to find with the name to write, and the order decides:
        // {"rowid":"AA","Id":3} gives "(Rowid=AA)".
        const std::pair<const char *, const char *> candidates[] = {
            {"Rowid", "Rowid"}, {"rowid", "Rowid"}, {"Id", "Id"}, {"id", "id"}};
        for (const auto &[key, written] : candidates) {
            if (const Value *v = value::find(data, key)) {
                pairs = QString::fromLatin1(written) + QLatin1Char('=') + encodedValue(*v);
                break;
            }
        }
    }
    return QLatin1Char('(') + pairs + QLatin1Char(')');
}

net::RequestAddress addressFor(Road road, const FormHeader &document, const AppInstance *instance)
{
    // The address the loader put into the document (the rule's, for a link the server wrote) is
    // read as it was made: it is neither checked nor made from text again.
    if (document.fullEntityPath)
        return net::RequestAddress::ofHeld(*document.fullEntityPath);
    const EntityDefinition *definition = document.entityDefinition.get();
    // The instance is needed only from here on; an address already held by the document was
    // returned without it.
    if (!instance)
        throw RecordLoadError(QStringLiteral("There is no signed-in instance to read the record from."));
    // Every address built below passes through this helper, so one that could not be formed
    // becomes an error and not a request.
    const auto made = [](std::optional<net::RequestAddress> address) {
        if (!address)
            throw RecordLoadError(QStringLiteral("The record's address is not a plain address on the instance's "
                                                 "hosts; nothing was read."));
        return *address;
    };
    // A whole address the document was opened on from the instance's configuration (a form link,
    // a configured path): plain and on one of the instance's hosts.
    const auto configured = [&](const QString &address) {
        return made(net::RequestAddress::ofStoredAddress(*instance, definition, ConfiguredAddress::fromConfiguration(address)));
    };
    // Roads that read no record leave the switch and reach the throw at the end.
    switch (road) {
    case Road::oracle:
    case Road::sap:
    case Road::salesForceOrQuickBooks:
        return configured(requiredPath(document));
    case Road::dynamics: {
        const QString &path = requiredPath(document);
        // A whole address has to pass the check against the instance's hosts, while a relative
        // path is attached to the entity's address.
        if (isAbsolute(path))
            return configured(path);
        return made(net::RequestAddress::ofEntity(instance, definition, {.entityPath = path}));
    }
    case Road::serviceNow: {
        // A whole address takes precedence, and the record's sys_id is then not needed.
        if (document.entityPath && isAbsolute(*document.entityPath))
            return configured(*document.entityPath);
        const Value *sysId = document.formData ? value::find(*document.formData, "sys_id") : nullptr;
        // Null and empty values are refused as well, so the request always names a single record
        // and not just the table.
        if (!sysId || sysId->is_null() || value::toQString(*sysId).isEmpty())
            throw RecordLoadError(QStringLiteral("The record has no sys_id to read it by."));
        if (!definition || !definition->entityPath)
            throw RecordLoadError(QStringLiteral("The form's definition names no table to read the record from."));
        return made(net::RequestAddress::ofEntity(instance, definition, {.entityPath = definition->entityPath},
                                                  {value::toQString(*sysId)}));
    }
    case Road::oracleSimilar: {
        if (document.entityPath && !document.entityPath->trimmed().isEmpty())
            return configured(*document.entityPath);
        if (!definition || !definition->entityPath)
            throw RecordLoadError(QStringLiteral("The address of the record could not be worked out."));
        // Trimming keeps stray spaces from separating path and predicate: " orders " with OrderId
        // 5 gives "orders(OrderId=5,)".
        return made(net::RequestAddress::ofEntity(
            instance, definition, {.entityPath = definition->entityPath->trimmed() + getPrimaryKeyStrForEbs(document)}));
    }
    case Road::local:
    case Road::other:
        break;
    }
    throw RecordLoadError(QStringLiteral("The form names no record to read."));
}

std::optional<QString> refusalOf(const std::optional<RestResponse> &reply)
{
    if (!reply)
        return QStringLiteral("The server did not answer.");
    // The status is tested before the content type, so an HTML error page sent with a 404 is
    // reported as a 404 and not as a sign-in problem.
    if (!reply->isSuccess()) {
        const RestMessages::StatusMeaning meaning = RestMessages::findStatusMeaning(reply->statusCode);
        return meaning.title + QStringLiteral(" (") + QString::number(reply->statusCode) + QStringLiteral("): ") +
            meaning.explanation;
    }
    // A page can arrive with a success status, so the type is checked too. Searching within the
    // header also matches "text/html; charset=utf-8".
    if (reply->headers.value(QStringLiteral("content-type")).contains(QLatin1String("text/html"), Qt::CaseInsensitive))
        return QStringLiteral("The server answered with a web page instead of the record. Sign in to the instance "
                              "again and open the record again.");
    return std::nullopt;
}

void fail(FormHeader *document, const QString &text)
{
    // A null document is accepted; there is then nothing to mark, but the error is still thrown.
    if (document) {
        document->status = FormHeaderStatus::loadingFailed;
        document->statusMessage = text;
    }
    throw RecordLoadError(text);
}

QCoro::Task<Loaded> load(Road road, std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                         RecordLoadKind loadKind,
                         std::shared_ptr<AppInstance> instance)
{
    // This check stands outside the try block because there is no document to carry a status.
    if (!document)
        throw RecordLoadError(QStringLiteral("There is no document to load the record into."));
    // The reason is declared outside the try block so that it outlives the handler and can be
    // logged and passed to fail.
    QString why;
    try {
        if (!document->entityDefinition)
            throw RecordLoadError(QStringLiteral("The form has no entity definition, so its record cannot be read."));
        const std::optional<EntityType> kind = document->entityDefinition->entityType;
        const std::shared_ptr<AppInstance> chosen = instanceFor(instance, kind);
        if (!chosen)
            throw RecordLoadError(QStringLiteral("There is no signed-in %1 instance to read the record from.")
                                      .arg(kindText(kind)));
        // The record is read at the address its row's road made (RowAddress::recordAddressOf),
        // held by the document as made, else at one made from the configuration and its keys.
        const net::RequestAddress target = addressFor(road, *document, chosen.get());
        // The roads whose record is named by its keys or a path keep the address they read (the
        // others were opened on theirs).
        if (road == Road::dynamics || road == Road::serviceNow || road == Road::salesForceOrQuickBooks)
            document->fullEntityPath = target.held();
        const std::shared_ptr<RestService> connector = RestService::init(chosen);
        QCoro::Task<std::optional<RestResponse>> request = connector->get(target, ReadBudget::page());
        const std::optional<RestResponse> reply = co_await std::move(request);
        // Throwing here keeps error replies and web pages away from the decoder, so the document's
        // record is not replaced by one.
        if (const std::optional<QString> refusal = refusalOf(reply))
            throw RecordLoadError(*refusal);
        // The chosen instance is passed on, not the parameter, which may be null; tabs and lists
        // are then read from the same instance as the record.
        QCoro::Task<std::optional<QString>> decoding = FormRecordDecoding::fetchCloudEntityDetailsForSuccess(
            session, document, reply->headers, reply->body, loadKind, chosen);
        const std::optional<QString> entityTag = co_await std::move(decoding);
        co_return Loaded{document, entityTag};
    } catch (const std::exception &error) {
        // Whatever standard exception was raised, only its text is kept, so callers receive a
        // RecordLoadError for each of them.
        why = QString::fromStdString(error.what());
    }
    qCWarning(lcFormRecordFetch).noquote() << "loading the record of" << document->entityPath.value_or(QString())
                                           << "failed:" << why;
    // The call is placed after the handler, so its exception leaves the coroutine instead of being
    // caught again. It never returns, which is why no co_return follows.
    fail(document.get(), why);
}

} // namespace FormRecordFetch
