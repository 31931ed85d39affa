/*
 * Unwraps the JSON of an accepted reply and fills a document with it.
 * fetchCloudEntityDetailsForSuccess drives the work: recordOf takes the record out of the envelope
 * its entity type uses, the record is stored in formData, and tabs, lists of values and field
 * copies follow in that order. updateFormFields comes last because a copy blanks values in the
 * formData that the earlier steps read. Look-ups share CacheState's lovMapValues with other forms,
 * so they test it both before and after waiting. A body without a record ends in RecordLoadError,
 * while a failed list is only logged or named in the status message.
 */
#include "core/record/form_record_decoding.h"

#include "core/document/form_header.h"
#include "core/record/cloud_sender.h"
#include "core/record/form_record_tabs.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/loader/form_data_shaping.h"
#include "core/lov/lov_cloud.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/odata_reply.h"
#include "core/document/form_session.h"
#include "core/shell/session_log.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcRecordDecoding, "pontum.form.recorddecoding")

namespace FormRecordDecoding {

namespace {

bool isSapKind(std::optional<EntityType> kind)
{
    // An empty optional equals no enumerator, so a definition without an entity type takes none of
    // the SAP branches.
    return kind == EntityType::sapHana || kind == EntityType::sapHanaCloud || kind == EntityType::sapHanaCloudSimilar;
}

bool isDynamicsKind(std::optional<EntityType> kind)
{
    return kind == EntityType::msDynamics || kind == EntityType::msDynamicsBusiness;
}

// Being noreturn lets functions that yield a Value, such as sapRecordOf, end in this call without
// a return statement.
[[noreturn]] void noRecord(const QString &why) { throw RecordLoadError(why); }

// The first record of a list: it must be an object; an empty list holds no record.
Value firstRecordOf(const Value &list, const QString &where)
{
    if (list.empty())
        noRecord(QStringLiteral("The server found no record (%1 is empty).").arg(where));
    // Only the first element is tested and later rows are ignored: [{"Id":1},{"Id":2}] gives
    // {"Id":1}, while [5] throws.
    if (!list.front().is_object())
        noRecord(QStringLiteral("The server's answer holds no record (%1 does not list records).").arg(where));
    return list.front();
}

// A member holding a record or a list of records; absent when the member is missing.
std::optional<Value> recordUnder(const Value &reply, const char *key)
{
    const Value *member = value::find(reply, key);
    // A missing member is not an error here: the caller then tries another shape or takes the
    // whole reply as the record. A member that is present but malformed throws instead, so a
    // broken envelope is never mistaken for a record.
    if (!member)
        return std::nullopt;
    if (member->is_array())
        return firstRecordOf(*member, QString::fromLatin1(key));
    if (!member->is_object())
        noRecord(QStringLiteral("The server's answer holds no record under \"%1\".").arg(QString::fromLatin1(key)));
    return *member;
}

Value sapRecordOf(const Value &reply)
{
    // "d" is tried before the V4 shapes. {"d":{"results":[{"Id":"7"}]}} and {"d":{"Id":"7"}} both
    // give {"Id":"7"}; an empty "results" list throws rather than passing the envelope on as a
    // record.
    if (const Value *d = value::find(reply, "d")) {
        if (!d->is_object())
            noRecord(QStringLiteral("The server's answer holds no record under \"d\"."));
        if (std::optional<Value> inner = recordUnder(*d, "results"))
            return *inner;
        return *d;
    }
    // An OData V4 service of the same system: a collection page or the entity itself.
    if (std::optional<Value> row = recordUnder(reply, "value"))
        return *row;
    // A bare V4 entity is recognised only by its OData annotations. Without either one the SAP
    // branch throws, whereas the other kinds accept the body as it stands.
    if (reply.contains("@odata.context") || reply.contains("@odata.etag"))
        return reply;
    noRecord(QStringLiteral("The server's answer holds no SAP record (no \"d\")."));
}

Value quickBooksRecordOf(const Value &reply, const EntityDefinition &definition)
{
    // Without an entity name this is an empty string, and both look-ups by name below are skipped.
    const std::string entity = toStd(definition.entityName.value_or(QString()));
    // The list named after the entity is preferred. If there is none, the first array in the
    // response is taken and plain members are passed over:
    // {"Customer":[{"Id":"1"}],"maxResults":1} gives {"Id":"1"}. A named list that is empty throws
    // at once, without trying the other members.
    if (const Value *query = value::find(reply, "QueryResponse")) {
        if (!entity.empty()) {
            if (const Value *rows = value::find(*query, entity); rows && rows->is_array())
                return firstRecordOf(*rows, QStringLiteral("QueryResponse"));
        }
        if (query->is_object()) {
            for (const auto &member : query->items()) {
                if (member.value().is_array())
                    return firstRecordOf(member.value(), QStringLiteral("QueryResponse"));
            }
        }
        noRecord(QStringLiteral("The server found no record (QueryResponse is empty)."));
    }
    // A read by id answers {"<Entity>": {...}, "time": ...}.
    if (!entity.empty()) {
        if (const Value *one = value::find(reply, entity); one && one->is_object())
            return *one;
    }
    // With no query envelope and no object under the entity's name, the body itself counts as the
    // record.
    return reply;
}

bool isTrueMarker(const Value *marker)
{
    // A null marker is accepted, so callers can pass the result of value::find straight in. The
    // flag is compared as text and case-sensitively, so it may arrive as "true" or as "1".
    const Value *readonly = marker ? value::find(*marker, "readonly") : nullptr;
    if (!readonly)
        return false;
    const QString text = value::toQString(*readonly);
    return text == QLatin1String("true") || text == QLatin1String("1");
}

bool isCopy(RecordLoadKind loadKind)
{
    return loadKind == RecordLoadKind::copy;
}

bool isCopyToNew(RecordLoadKind loadKind)
{
    return loadKind == RecordLoadKind::copyToNew;
}

bool hasFilledList(const QString &name)
{
    // Reading through a const reference with constFind neither detaches the shared map nor inserts
    // an entry for an unknown name. An empty list does not count as filled, so its name is looked
    // up again.
    const QMap<QString, Value> &lists = CacheState::instance().lovMapValues;
    const auto found = lists.constFind(name);
    return found != lists.cend() && !found->is_null() && !found->empty();
}

bool hasList(const QString &name)
{
    // Unlike hasFilledList, an empty list counts here. A null entry does not, so the null that
    // lookUpLovValue stores for a look-up without an answer can still be replaced.
    const QMap<QString, Value> &lists = CacheState::instance().lovMapValues;
    const auto found = lists.constFind(name);
    return found != lists.cend() && !found->is_null();
}

} // namespace

// Started without waiting: a list that cannot be read only leaves its field without choices.
QCoro::Task<void> lookUpLovValueOrWarn(QString fieldName, std::shared_ptr<AppInstance> instance,
                                       std::shared_ptr<EntityDefinition> definition)
{
    // The task is detached by getAndSetLovValues, so nobody awaits it to receive an exception; it
    // has to end here. The parameters are held by value because the coroutine can outlive its
    // caller.
    try {
        // fieldName is copied, not moved like the two pointers, because the warning below still
        // needs it.
        QCoro::Task<void> lookUp = lookUpLovValue(fieldName, std::move(instance), std::move(definition));
        co_await std::move(lookUp);
    } catch (const std::exception &error) {
        qCWarning(lcRecordDecoding).noquote() << "the list of values of" << fieldName << "was not loaded:" << error.what();
    }
}

Value recordOf(const QString &body, const EntityDefinition &definition)
{
    const std::optional<Value> decoded = value::parse(body);
    if (!decoded)
        noRecord(QStringLiteral("The server's answer is not a record (it is not JSON)."));
    // A top-level array is reduced to its first element before the kind is considered, so the
    // envelope is searched inside that element: for ServiceNow, [{"result":{"sys_id":"a"}}] gives
    // {"sys_id":"a"}.
    Value record;
    if (decoded->is_object())
        record = *decoded;
    else if (decoded->is_array())
        record = firstRecordOf(*decoded, QStringLiteral("the answer"));
    else
        noRecord(QStringLiteral("The server's answer holds no record."));

    const std::optional<EntityType> kind = definition.entityType;
    if (isSapKind(kind))
        return sapRecordOf(record);
    // "result" may be one object or a list, and recordUnder handles both. When the member is
    // missing, the body is the record; the Dynamics and Salesforce branches work the same way with
    // their own member names.
    if (kind == EntityType::serviceNow) {
        if (std::optional<Value> inner = recordUnder(record, "result"))
            return *inner;
        return record;
    }
    if (isDynamicsKind(kind)) {
        if (std::optional<Value> row = recordUnder(record, "value"))
            return *row;
        return record;
    }
    if (kind == EntityType::salesForce) {
        if (std::optional<Value> row = recordUnder(record, "records"))
            return *row;
        return record;
    }
    if (kind == EntityType::quickBooks)
        return quickBooksRecordOf(record, definition);
    // The remaining kinds, and a definition without a kind, use no envelope.
    return record;
}

std::optional<QString> entityNameForOracle(const Value &formData)
{
    const Value *links = value::find(formData, "links");
    if (!links || !links->is_array())
        return std::nullopt;
    std::optional<QString> name;
    // The loop does not stop at the first match, so a later "self" link overrides an earlier one,
    // and one without a "name" resets the result to absent.
    for (const Value &link : *links) {
        const Value *rel = value::find(link, "rel");
        if (rel && rel->is_string() && rel->get<std::string>() == "self") {
            const Value *linkName = value::find(link, "name");
            name = linkName ? value::toOptionalQString(*linkName) : std::nullopt;
        }
    }
    return name;
}

std::optional<QString> entityNameForSap(const EntityDefinition &definition, const Value &formData)
{
    // The definition's name wins whenever it is set; the record's type, such as "NS.Order", is
    // only the fallback.
    if (definition.entityName)
        return definition.entityName;
    const Value *metadata = value::find(formData, "__metadata");
    const Value *type = metadata ? value::find(*metadata, "type") : nullptr;
    return type ? value::toOptionalQString(*type) : std::nullopt;
}

void updateFormFields(FormHeader &document, RecordLoadKind loadKind)
{
    const EntityDefinition *definition = document.entityDefinition.get();
    const bool copying = isCopy(loadKind) || isCopyToNew(loadKind);
    // With 12 defined fields, a document holding 12 keeps its fields and texts, while one holding
    // 11 has all of them rebuilt. Copies are rebuilt regardless of the count, since their values
    // must be blanked below.
    if (document.formFields && definition && definition->formFields &&
        static_cast<qsizetype>(document.formFields->size()) >= definition->formFields->size() && !copying)
        return;
    if (!definition || !definition->formFields || definition->formFields->isEmpty())
        return;

    // New fields show texts of their own, not those of a document this one was copied from.
    document.formFields = std::make_shared<FormHeader::Fields>();
    document.fieldTexts = std::make_shared<FormFieldTexts>();
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    // This refers to the document's own record, so the nulls written in the loop change what the
    // document holds and not just what its fields show.
    Value &data = *document.formData;

    // The markers are copied out of the record because the loop writes to data and could blank
    // "dataDefinition" itself if a field had that name.
    Value markers = Value::object();
    if (const Value *given = value::find(data, "dataDefinition"); given && given->is_object())
        markers = *given;
    // The mode is only ever switched to read-only here; without the marker it stays as it was.
    if (isTrueMarker(value::find(markers, "entityObject")))
        document.formViewMode = FormViewMode::readOnly;

    for (const std::shared_ptr<MenuFormField> &field : std::as_const(*definition->formFields)) {
        if (!field)
            continue;
        // The flags set below go on this copy, so one record's read-only markers do not reach the
        // definition's field.
        auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
        const std::string name = toStd(field->name.value_or(QString()));
        // A field the record lacks gets no text and no entry in data, but is still added to the
        // form.
        if (field->name && data.contains(name)) {
            // Take {"Id":7,"Name":"A"} with Id marked not copied: a copy leaves Id null and Name
            // "A", a copy to a new record leaves both null, and a plain load keeps both. Text and
            // data are cleared together so that they agree.
            if (isCopyToNew(loadKind) || (isCopy(loadKind) && field->isNotCopied.value_or(false))) {
                document.fieldTexts->setText(*copy, QString());
                data[name] = nullptr;
            } else {
                document.fieldTexts->setText(*copy, value::toQString(data[name]));
            }
        }
        // A marker such as {"Price":{"readonly":"true"}} locks that one field, even when its value
        // was just blanked for a copy.
        if (field->name && isTrueMarker(value::find(markers, name))) {
            copy->isDisabled = true;
            copy->isReadonly = true;
        }
        document.formFields->push_back(std::move(copy));
    }
}

QCoro::Task<void> lookUpLovValue(QString fieldName, std::shared_ptr<AppInstance> instance,
                                 std::shared_ptr<EntityDefinition> definition)
{
    // The trimmed name is used for the test, the request and the cache key alike, so " Country"
    // and "Country" share one list.
    const QString name = fieldName.trimmed();
    if (!CacheState::instance().lovFieldNames.contains(name) || hasFilledList(name))
        co_return;
    const std::optional<QString> entityPath = definition ? definition->entityPath : std::nullopt;
    const std::optional<EntityType> kind = definition ? definition->entityType : std::nullopt;
    const std::optional<QString> noLabel;
    // The resolver and the optionals are locals of this coroutine, so they stay alive while the
    // look-up waits.
    LovCloud resolver(instance, definition);
    QCoro::Task<std::optional<Value>> lookUp = resolver.findLOVValue(name, entityPath, noLabel, kind);
    const std::optional<Value> answer = co_await std::move(lookUp);
    // Another form may have stored the list while this one waited: the first list stays.
    if (!hasList(name))
        CacheState::instance().lovMapValues.insert(name, answer.value_or(Value()));
}

QCoro::Task<void> getAndSetLovValues(std::shared_ptr<FormHeader> document, std::shared_ptr<AppInstance> instance)
{
    if (!document)
        co_return;
    // Holding the definition here keeps it alive across the waits, even if the document is given
    // another one.
    const std::shared_ptr<EntityDefinition> definition = document->entityDefinition;
    if (definition && definition->formFields && !definition->formFields->isEmpty()) {
        // The list is walked on a copy: a look-up waits, and the definition may change meanwhile.
        const EntityDefinition::FieldList fields = *definition->formFields;
        QStringList missing;
        QString why;
        for (const std::shared_ptr<MenuFormField> &field : fields) {
            if (!field || field->selectPathCode || !field->name)
                continue;
            // A list that cannot be read leaves its field without choices; the record still opens.
            try {
                QCoro::Task<void> lookUp = lookUpLovValue(*field->name, instance, definition);
                // Each look-up finishes before the next starts, so a second field with the same
                // name can find the list the first one cached.
                co_await std::move(lookUp);
            } catch (const std::exception &error) {
                qCWarning(lcRecordDecoding).noquote() << "the list of values of" << *field->name << "was not loaded:"
                                                      << error.what();
                // Every failed field is named, but only the first reason is kept: two failures
                // read like "The choices of Country, Currency could not be loaded (timeout)."
                missing << *field->name;
                if (why.isEmpty())
                    why = QString::fromUtf8(error.what());
            }
        }
        if (!missing.isEmpty()) {
            // The form opens; its message says which fields offer no choices, and why.
            document->statusMessage = QStringLiteral("The choices of %1 could not be loaded (%2).")
                                          .arg(missing.join(QStringLiteral(", ")), why);
            shell::updateSessionLog(*document->statusMessage, std::nullopt, document->entityPath);
            shell::showLastSessionLog();
        }
        co_return;
    }
    if (!document->formData || !document->formData->is_object())
        co_return;
    // The keys are collected first, so nothing a started look-up does can disturb the walk over
    // formData.
    QStringList keys;
    for (const auto &entry : document->formData->items())
        keys << QString::fromStdString(entry.key());
    // Keys without a list cost no request, as lookUpLovValue returns early for them.
    for (const QString &key : std::as_const(keys))
        task::detach(lookUpLovValueOrWarn(key, instance, definition));
}

QCoro::Task<std::optional<QString>> fetchCloudEntityDetailsForSuccess(std::shared_ptr<FormSession> session,
                                                                      std::shared_ptr<FormHeader> document,
                                                                      QMap<QString, QString> headers, QString body,
                                                                      RecordLoadKind loadKind,
                                                                      std::shared_ptr<AppInstance> instance)
{
    if (!document)
        throw RecordLoadError(QStringLiteral("There is no document to load the record into."));
    const std::shared_ptr<EntityDefinition> definition = document->entityDefinition;
    if (!definition)
        throw RecordLoadError(QStringLiteral("The form has no entity definition, so its record cannot be read."));

    // The record is built in a local first. If decoding throws, the document still has its former
    // data, name and status.
    Value record = recordOf(body, *definition);
    const std::optional<EntityType> kind = definition->entityType;
    // V2 writes dates as "/Date(ms)/" and decimals as texts: read as the fields' types, as the
    // tab loader reads lines. Navigation links stay: they become the record's tabs.
    if (isSapKind(kind))
        record = ODataReply::plainRecord(record, FormDataShaping::fieldTypesOf(definition.get()),
                                            ODataReply::Links::keep);
    std::optional<QString> derivedName;
    if (isSapKind(kind))
        derivedName = entityNameForSap(*definition, record);
    else if (kind == EntityType::serviceNow || kind == EntityType::salesForce || kind == EntityType::quickBooks ||
             isDynamicsKind(kind))
        derivedName = definition->entityPathCode;
    else
        derivedName = entityNameForOracle(record);

    // The version read: the header wins over the record's own tag. OData records carry it on, so a
    // later save sends it back even when only the header named it.
    const auto etagHeader = headers.constFind(QStringLiteral("etag"));
    // This must run before the record is moved into the document. A header tag of W/"2" beats a
    // W/"1" in the record.
    const std::optional<QString> entityTag = ODataReply::entityTag(
        etagHeader == headers.cend() ? std::nullopt : std::optional(*etagHeader), record);

    document->formData = std::make_shared<Value>(std::move(record));
    if (entityTag && (isSapKind(kind) || isDynamicsKind(kind)))
        FormHeaderRepositoryCloud::setEntityTag(*document, *entityTag);
    // A name the document already has is kept; the derived one only fills a gap. The session title
    // below is made from whichever name results.
    if (!document->name || !StringExtension::isNotNull(*document->name))
        document->name = derivedName;
    Value headerMap = Value::object();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        headerMap[toStd(it.key())] = toStd(it.value());
    document->formHeaderData = std::make_shared<Value>(std::move(headerMap));
    // The status is set before the tabs and lists are read. If one of those steps throws,
    // FormRecordFetch::load replaces it with loadingFailed.
    document->status = FormHeaderStatus::loaded;
    session->docTitle = foundation::getCapitalWords(document->name);

    QCoro::Task<void> tabs = FormRecordTabs::getChildFormsAndSetFormTabTitles(session, document, instance);
    co_await std::move(tabs);
    QCoro::Task<void> lists = getAndSetLovValues(document, instance);
    co_await std::move(lists);
    // This comes after the tabs and lists so that they see the record complete, before a copy sets
    // values to null.
    updateFormFields(*document, loadKind);
    co_return entityTag;
}

} // namespace FormRecordDecoding
