#include "core/record/cloud_sender.h"

#include "core/connectors/http_error.h"
#include "core/connectors/odata_version.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/record/business_errors.h"
#include "core/record/cloud_save_logging.h"
#include "core/record/save_payload.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/rest_type.h"
#include "core/net/delete_address.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/net/request_address.h"
#include "core/net/rest_messages.h"
#include "core/net/row_address.h"
#include "core/net/server_link.h"
#include "core/session/alternate_hosts.h"
#include "core/session/host_address.h"
#include "core/session/session_state.h"
#include "core/shell/session_log.h"

#include <QUrl>

#include <string>
#include <vector>

namespace {

const QString kNeverDecoded = QStringLiteral("Error when processing resource");

bool isHttpAddressText(const std::optional<QString> &text) { return text && text->startsWith(QLatin1String("http")); }

QString joinedAddress(const QString &host, const QString &prefix, const QString &path)
{
    QString out = host;
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    out += prefix;
    if (out.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        out.chop(1);
    return out + path;
}

bool sendsWithPut(const AppInstance *instance)
{
    return instance && instance->restType && instance->restType->updateType
           && instance->restType->updateType->toLower() == QLatin1String("put");
}

// A failure of this entry that the back end never judged: the document says so and the session
// log keeps it.
void reportSendFailure(FormHeader &document, QString message, const QString &text, const std::optional<QString> &path,
                       FormHeaderStatus status = FormHeaderStatus::updateFailed)
{
    message += text;
    document.status = status;
    document.statusMessage = message;
    shell::updateSessionLog(message, std::nullopt, path);
    shell::showLastSessionLog();
}

Value decodedAnswer(const QString &body)
{
    if (body.isEmpty() || body == kNeverDecoded)
        return Value::object();
    const std::optional<Value> decoded = value::parse(body);
    if (decoded && decoded->is_object())
        return *decoded;
    if (decoded && decoded->is_array() && !decoded->empty() && decoded->front().is_object())
        return decoded->front();
    qCDebug(lcCloudSavePayload).noquote() << "Unable to jsonDecode response.body.toString()  responseMap:" << body;
    return Value::object();
}

// Whether the service of `address` is an OData V4 one, which refuses a number sent as text.
// Dynamics services are; an SAP service says which it is (asked once per service).
QCoro::Task<bool> speaksODataV4(std::shared_ptr<AppInstance> instance, net::RequestAddress address)
{
    const backend::Family family = backend::profile(instance ? instance->type : std::nullopt).family;
    if (family == backend::Family::dynamics)
        co_return true;
    if (family != backend::Family::sap)
        co_return false;
    const int version = co_await ODataVersion::ofService(RestService::init(std::move(instance)), std::move(address));
    co_return version >= 4;
}

// The payload with the texts of number fields as numbers where the service is an OData V4 one;
// unchanged otherwise. The service is asked only when a number field holds text.
QCoro::Task<Value> numbersTypedForService(std::shared_ptr<AppInstance> instance, net::RequestAddress address,
                                         const FormHeader &document, Value payload)
{
    Value typed = payload;
    SavePayload::numbersAsNumbers(typed, document);
    if (typed == payload)
        co_return payload;
    const bool v4 = co_await speaksODataV4(std::move(instance), std::move(address));
    co_return v4 ? typed : payload;
}

struct SentReply {
    std::optional<RestResponse> response;
    bool answered = false;
};

std::optional<QString> entityTagOfReply(const RestResponse &reply)
{
    const auto header = reply.headers.constFind(QStringLiteral("etag"));
    return ODataReply::entityTag(header == reply.headers.cend() ? std::nullopt : std::optional(*header),
                                 value::parse(reply.body).value_or(Value()));
}

// A saved record is a new version on the server: the document takes its tag (the reply's ETag
// header, else the tag in the reply's record, V2's "d" included), or reads the record again when
// the reply names none (a V2 gateway answers 204 without one), so its next save is not refused as
// stale. A record loaded without a tag has no versions to follow.
QCoro::Task<void> takeNewVersion(std::shared_ptr<AppInstance> instance, std::shared_ptr<FormHeader> document,
                                 net::RequestAddress address, RestResponse reply)
{
    if (!FormHeaderRepositoryCloud::loadedEntityTag(*document))
        co_return;
    std::optional<QString> tag = entityTagOfReply(reply);
    if (!tag) {
        try {
            auto reading = RestService::init(instance)->get(std::move(address), ReadBudget::page());
            const std::optional<RestResponse> read = co_await std::move(reading);
            if (read && read->isSuccess())
                tag = entityTagOfReply(*read);
        } catch (const std::exception &e) {
            qCWarning(lcCloudSave) << "the saved record was not read again for its new version:" << e.what();
        }
    }
    if (tag)
        FormHeaderRepositoryCloud::setEntityTag(*document, *tag);
    else
        qCWarning(lcCloudSave) << "the saved record's new version is not known; a next save may be refused";
}

QCoro::Task<void> sendEntries(std::shared_ptr<AppInstance> instance, std::optional<QString> entityPath,
                              std::shared_ptr<FormHeader> document)
{
    // Held here: the document may be given another definition while a request is out.
    const std::shared_ptr<EntityDefinition> definitionHeld = document->entityDefinition;
    const EntityDefinition &definition = *definitionHeld;
    const QString listKey = SavePayload::itemKeyFor(*document);

    // The entries as they stand now; each is taken out of changedData once it was sent.
    const Value entries = document->changedData ? *document->changedData : Value::object();
    std::vector<std::string> keys;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        keys.push_back(it.key());
    std::optional<QString> path = std::move(entityPath);
    for (const std::string &key : keys) {
        const QString entryKey = QString::fromStdString(key);
        const Value &entryChanges = entries.at(key);
        if (!path)
            path = entryKey;
        Value changes = entryChanges;
        if (changes.is_array()) {
            Value wrapped = Value::object();
            wrapped[toStd(listKey)] = std::move(changes);
            changes = std::move(wrapped);
        }
        if (!changes.is_object()) {
            document->changedData->erase(key);
            reportSendFailure(*document, QStringLiteral("Action Message : "),
                              QStringLiteral("The record was not saved: its changes are not a record or a list of records."),
                              path, FormHeaderStatus::validationFailedForSave);
            co_return;
        }
        QString message = QStringLiteral("Action Message : ");
        const bool create = document->formViewMode == FormViewMode::create;

        std::optional<QString> address;
        // Whether the address is a link the record holds (its own, or one its server wrote).
        bool heldLink = true;
        if (isHttpAddressText(path))
            address = path;
        else if (document->fullEntityPath)
            address = document->fullEntityPathText();
        else {
            address = FormHeaderRepositoryCloud::getFullUrl(instance.get(), *document);
            heldLink = false;
        }
        if (create)
            address = FormHeaderRepositoryCloud::getFullUrl(instance.get(), *document);
        if (address && definition.pathType == QLatin1String("VIEW") && definition.postUrl
            && StringExtension::isNotNull(*definition.postUrl) && definition.initialEntityPath
            && !definition.initialEntityPath->isEmpty())
            address->replace(*definition.initialEntityPath, *definition.postUrl);

        if (!address) {
            document->changedData->erase(key);
            reportSendFailure(*document, message,
                              QStringLiteral("The record was not saved: no address to send it to could be worked out."),
                              path);
            continue;
        }
        // Where the entry is sent, made once and carried as it is to the send. An update acts at
        // the record's own address: the link it holds where ServerLink's rule lets it go inside
        // the entity's service (a link it was read or saved with may name another service, climb
        // out of its own, or carry a query of its own), else its key address; without either
        // nothing is sent. A record that holds no link goes to its entity's address as its kind
        // sends updates, except on the OData kinds, whose entity address is the collection: an
        // update there (a record a create answered without a link) is addressed by its keys.
        const bool odata = backend::profile(definition.entityType).family == backend::Family::sap
            || backend::profile(definition.entityType).family == backend::Family::dynamics;
        std::optional<net::RequestAddress> target;
        bool namesACollection = false;
        if (!create && (heldLink || odata)) {
            // The address the record holds as made is taken as it is (for a write: at its path,
            // inside the entity's service); a link it holds only as text goes through the rule.
            if (heldLink && document->fullEntityPath && *address == document->fullEntityPath->text())
                target = RowAddress::heldForWrite(*document->fullEntityPath, definition, instance.get());
            else if (heldLink)
                target = RowAddress::recordAddress(*address, definition, instance.get(), net::RequestAddress::Use::write);
            namesACollection = odata && (!heldLink || (target && !RowAddress::namesOneEntity(target->text())));
            if (namesACollection)
                target.reset();
            // The record's address by its kind (its keys, or a link of its row that passed the
            // rule), on the instance's own hosts, at its path.
            // The rule's answer for the record's row (its own link inside the service, or the
            // entity's address with its key as one segment) is taken as made, for a write;
            // it is not turned into text to be made again by a host-only check.
            const std::optional<net::RequestAddress> ofRow =
                target || !document->formData || !instance
                    ? std::nullopt
                    : RowAddress::recordAddressOf(definitionHeld.get(), *document->formData, instance.get());
            if (ofRow) {
                if (std::optional<net::RequestAddress> write = ofRow->forWrite();
                    write && (!odata || RowAddress::namesOneEntity(write->text())))
                    target = std::move(write);
            } else if (!target && document->formData && instance) {
                // The other kinds' key path (Dynamics): the entity's configured address and the
                // row's keys as the kind writes them.
                QString keyed = RowAddress::recordLink(definitionHeld.get(), *document->formData, instance.get());
                // A key path (the Dynamics kinds') is put on the instance as its entity is.
                if (!keyed.isEmpty() && !RowAddress::isWhole(keyed))
                    keyed = net::getFullEntityUrl(instance.get(), definitionHeld.get(), {.entityPath = keyed}).value_or(QString());
                QUrl byKey(keyed);
                byKey.setQuery(QString());
                // Built from the instance's configuration and the record's key values.
                if (!byKey.isEmpty() && (!odata || RowAddress::namesOneEntity(byKey.toString())))
                    target = net::RequestAddress::ofStoredAddress(
                        *instance, definitionHeld.get(), ConfiguredAddress::fromConfiguration(byKey.toString(QUrl::FullyEncoded)));
            }
            if (!target) {
                qCWarning(lcCloudSave) << "a save to" << QUrl(*address).path() << "was refused: no record of the entity";
                document->changedData->erase(key);
                reportSendFailure(*document, message,
                                  (namesACollection ? QStringLiteral("%1 was not saved: its address names no single record "
                                                                     "of it and it holds no key to name it by; nothing was sent.")
                                                    : QStringLiteral("%1 was not saved: its address lies outside the "
                                                                     "instance's service; nothing was sent."))
                                      .arg(net::recordNameOf(definitionHeld.get(), document->formData.get(),
                                                             document->name.value_or(QString()))),
                                  path);
                continue;
            }
        } else {
            // An address made from the configuration (a new record's collection, an entity's
            // address): only plain (no "..", "%2E%2E", no user) and on one of the instance's hosts.
            target = instance ? net::RequestAddress::ofStoredAddress(*instance, definitionHeld.get(),
                                                                     ConfiguredAddress::fromConfiguration(*address))
                              : std::nullopt;
            if (!target) {
                qCWarning(lcCloudSave) << "a save to" << QUrl(*address).host() << "was refused: not a plain address of the instance";
                document->changedData->erase(key);
                reportSendFailure(*document, message,
                                  QStringLiteral("%1 was not saved: its address is not a plain address on a server of "
                                                 "this instance; nothing was sent.")
                                      .arg(net::recordNameOf(definitionHeld.get(), document->formData.get(),
                                                             document->name.value_or(QString()))),
                                  path);
                continue;
            }
        }
        address = target->text();
        const QUrl url = target->url();

        SentReply sent;
        try {
            const std::shared_ptr<RestService> connector = RestService::init(instance);
            if (create) {
                Value body = SavePayload::mergeChangedAndFormData(changes, *document, listKey);
                SavePayload::updateQVConstants(body);
                auto typing = numbersTypedForService(instance, *target, *document, std::move(body));
                body = co_await std::move(typing);
                for (auto it = body.begin(); it != body.end();) {
                    if (QString::fromStdString(it.key()).toLower() == QLatin1String("links"))
                        it = body.erase(it);
                    else
                        ++it;
                }
                qCDebug(lcCloudSave) << "POST" << url.host() << url.path();
                qCDebug(lcCloudSavePayload).noquote() << "dataToBePosted at _saveDataUsingRest" << *address << "and"
                                                      << value::dump(body);
                RestResponse response = co_await connector->post(*target, std::move(body));
                sent.response = std::move(response);
            } else {
                SavePayload::updateTopLevelQVConstants(changes);
                const std::optional<QString> tag = FormHeaderRepositoryCloud::loadedEntityTag(*document);
                if (sendsWithPut(instance.get()))
                    SavePayload::updateChangedData(*document, changes);
                auto typing = numbersTypedForService(instance, *target, *document, std::move(changes));
                changes = co_await std::move(typing);
                if (sendsWithPut(instance.get())) {
                    qCDebug(lcCloudSave) << "PUT" << url.host() << url.path();
                    qCDebug(lcCloudSavePayload).noquote() << "dataToBePatched at _saveDataUsingRest" << *address
                                                          << "and" << value::dump(changes);
                    sent.response = co_await connector->put(*target, std::move(changes), tag);
                } else {
                    qCDebug(lcCloudSave) << "PATCH" << url.host() << url.path();
                    qCDebug(lcCloudSavePayload).noquote() << "dataToBePatched at _saveDataUsingRest" << *address
                                                          << "and" << value::dump(changes);
                    sent.response = co_await connector->patch(*target, std::move(changes), tag);
                }
            }
            sent.answered = true;
        } catch (const StaleRecordError &) {
            document->changedData->erase(key);
            reportSendFailure(*document, message, StaleRecordError::message, path);
            continue;
        } catch (const OutcomeUnknownError &) {
            qCWarning(lcCloudSave) << "a save request went out and its answer was cut off";
            document->changedData->erase(key);
            document->lastChangeOutcomeUnknown = true;
            reportSendFailure(*document, message, OutcomeUnknownError::message, path);
            continue;
        } catch (const std::exception &e) {
            qCWarning(lcCloudSave) << "a save request failed:" << e.what();
            document->changedData->erase(key);
            reportSendFailure(*document, message,
                              QStringLiteral("The record was not saved: ") + QString::fromUtf8(e.what()), path);
            continue;
        }
        document->changedData->erase(key);
        if (!sent.response) {
            reportSendFailure(*document, message,
                              QStringLiteral("The record was not saved: the server gave no answer."), path);
            continue;
        }

        const RestResponse &response = *sent.response;
        // An updated record stays where it is, whatever success the server answered (a V2
        // gateway answers 204): the next save goes to the same address.
        if (!create && response.isSuccess()) {
            document->entityPath = address;
            document->fullEntityPath = target->held();
        }
        if (!create && response.isSuccess()) {
            auto following = takeNewVersion(instance, document, *target, response);
            co_await std::move(following);
        }
        const Value answer = decodedAnswer(response.body);
        const RestMessages::StatusMeaning meaning = RestMessages::findStatusMeaning(response.statusCode);
        message += meaning.title + QStringLiteral(" : ") + meaning.explanation;
        message += BusinessErrors::logBusinessErrorFromRestReturn(*document, answer, response.statusCode, path,
                                                                  response.body, instance.get());
        document->statusMessage = message;
    }
}

QCoro::Task<QString> sendCloudDocument(std::shared_ptr<AppInstance> instance, std::shared_ptr<FormHeader> document)
{
    if (document && document->entityDefinition) {
        const std::optional<QString> entityPath = document->entityPath;
        co_await saveRestData(std::move(instance), entityPath, document);
    }
    co_return QString();
}

} // namespace

FormHeaderRepositoryCloud::FormHeaderRepositoryCloud(std::shared_ptr<AppInstance> appInstance_,
                                                     std::shared_ptr<FormHeader> formHeader_)
    : appInstance(std::move(appInstance_)), formHeader(std::move(formHeader_))
{
}

QCoro::Task<QString> FormHeaderRepositoryCloud::saveCloudEntityChangedData() const
{
    return sendCloudDocument(appInstance, formHeader);
}

std::optional<QString> FormHeaderRepositoryCloud::getFullUrl(const AppInstance *appInstance, const FormHeader &document)
{
    const EntityDefinition *definition = document.entityDefinition.get();
    if (!definition)
        return std::nullopt;
    const std::optional<EntityType> kind = definition->entityType;
    net::FullEntityUrlOptions byEntityPath;
    byEntityPath.entityPath = definition->entityPath;
    if (kind == EntityType::salesForce || kind == EntityType::quickBooks)
        return net::getFullEntityUrl(appInstance, definition, byEntityPath);
    if (kind == EntityType::oracleCloud) {
        if (isHttpAddressText(document.entityPath))
            return document.entityPath;
        if (document.fullEntityPath)
            return document.fullEntityPathText();
        return net::getFullEntityUrl(appInstance, definition, byEntityPath);
    }
    if (!appInstance || !appInstance->hostName)
        return std::nullopt;
    const QString host =
        session::getHostDetails(appInstance->type.value_or(EntityType::Others), appInstance).value_or(*appInstance->hostName);
    const QString prefix = net::getPathPreFix(definition, appInstance);
    const QString base = definition->initialEntityPath.value_or(QString());
    if (kind == EntityType::oracleCloudSimilar) {
        if (definition->postUrl && StringExtension::isNotNull(*definition->postUrl))
            return joinedAddress(host, prefix, *definition->postUrl);
        return joinedAddress(host, prefix, base.section(QLatin1Char('('), 0, 0));
    }
    return joinedAddress(host, prefix, base);
}

QStringList FormHeaderRepositoryCloud::credentialOrigins(const AppInstance *appInstance, const FormHeader &document)
{
    QStringList origins;
    if (appInstance) {
        if (appInstance->hostName)
            origins.append(*appInstance->hostName);
        if (const auto host = session::getHostDetails(appInstance->type.value_or(EntityType::Others), appInstance))
            origins.append(*host);
        origins.append(AlternateHosts::of(appInstance->id));
        const EntityDefinition *definition = document.entityDefinition.get();
        if (definition && definition->alternateHost && StringExtension::isNotNull(*definition->alternateHost))
            origins.append(*definition->alternateHost);
    }
    origins.removeDuplicates();
    return origins;
}

void FormHeaderRepositoryCloud::setEntityTag(FormHeader &document, const QString &tag)
{
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    Value &record = *document.formData;
    Value *metadata = record.contains("__metadata") && record["__metadata"].is_object() ? &record["__metadata"] : nullptr;
    if (metadata)
        (*metadata)["etag"] = toStd(tag);
    if (!metadata || record.contains("@odata.etag"))
        record["@odata.etag"] = toStd(tag);
    // A new map, not a write into this one: a line's texts start from its map (FormFieldTexts::startFrom).
    if (document.formHeaderData && document.formHeaderData->is_object() && document.formHeaderData->contains("etag")) {
        auto updated = std::make_shared<Value>(*document.formHeaderData);
        (*updated)["etag"] = toStd(tag);
        document.formHeaderData = std::move(updated);
    }
}

std::optional<QString> FormHeaderRepositoryCloud::loadedEntityTag(const FormHeader &document)
{
    if (document.formData) {
        if (auto tag = ODataReply::entityTagOfRecord(*document.formData))
            return tag;
    }
    if (document.formHeaderData)
        return ODataReply::entityTagOfRecord(*document.formHeaderData);
    return std::nullopt;
}

QCoro::Task<void> saveRestData(std::shared_ptr<AppInstance> appInstance, std::optional<QString> entityPath,
                               std::shared_ptr<FormHeader> document)
{
    if (!document || !document->entityDefinition)
        co_return;
    if (!appInstance)
        appInstance = SessionState::getAppInstance(document->entityDefinition->entityType);
    const bool hasChanges = document->changedData && document->changedData->is_object() && !document->changedData->empty();
    if (hasChanges || document->formViewMode == FormViewMode::create)
        co_await sendEntries(std::move(appInstance), std::move(entityPath), std::move(document));
}
