/*
 * Loads the data of one child tab as a single JSON value and updates the child document on the
 * way. load() fixes the order: choose the app instance, work out the line entity, derive the
 * address and fill its placeholders from the parent's current field texts, read, then tidy the
 * answer. The parent's entity type selects the reading road through its back-end profile, and on
 * the remote roads an address held in the child's fullEntityPath goes before a configured one. The
 * steps share state through the child document, for example a view mode that a road switches to
 * create, so they cannot be reordered freely. The SAP road throws on failure, while the other
 * roads log a caught exception and answer an empty object.
 */
#include "core/record/rest_cloud.h"

#include "core/connectors/rest_response.h"
#include "core/document/form_header.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/back_end_profile.h"
#include "core/loader/form_data_shaping.h"
#include "core/loader/rest_cloud_gateway.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_query.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/net/path_params.h"
#include "core/net/request_address.h"
#include "core/net/rest_result.h"
#include "core/net/row_address.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcRestCloud, "pontum.loader")

namespace {

bool startsWithHttp(const std::optional<QString> &address)
{
    return address && address->startsWith(QLatin1String("http"));
}

// A missing definition, a missing list and an empty list all count as having no form fields.
bool hasFormFields(const std::shared_ptr<EntityDefinition> &definition)
{
    return definition && definition->formFields && !definition->formFields->isEmpty();
}

// Keeps the order of the definition's field list, which load() later hands to orderLineKeys.
// Fields without a name are skipped, and a missing definition gives an empty list.
QStringList formFieldNames(const std::shared_ptr<EntityDefinition> &definition)
{
    QStringList names;
    if (!definition || !definition->formFields)
        return names;
    for (const auto &field : *definition->formFields) {
        if (field && field->name)
            names.append(*field->name);
    }
    return names;
}

// The decoded body of a 2xx reply; absent for any other reply or an undecodable body. A back end's
// error page must never be shown as the tab's record.
std::optional<Value> successBody(const std::optional<RestResponse> &reply)
{
    if (!reply || !reply->isSuccess())
        return std::nullopt;
    return value::parse(reply->body);
}

// The record or lines of an SAP tab with V2 dates and decimals read as their fields' types, and
// links to related records that were not expanded left out.
Value plainSapData(Value data, const QMap<QString, InputType> &types)
{
    // With an "items" array each line is converted in place and the other keys of the object stay
    // untouched. Anything else is treated as one single record.
    if (data.is_object() && data.contains("items") && data["items"].is_array()) {
        for (Value &line : data["items"])
            line = ODataReply::plainRecord(line, types);
        return data;
    }
    return ODataReply::plainRecord(data, types);
}

// Absent text becomes JSON null, not an empty string, so a query condition keeps "no value" apart
// from "empty value".
Value restCloudTextOrNull(const std::optional<QString> &text)
{
    return text ? Value(text->toStdString()) : Value(nullptr);
}

} // namespace

RestCloud::RestCloud(std::shared_ptr<FormHeader> formHeader, std::shared_ptr<FormHeader> childFormHeader,
                     QString childName, std::shared_ptr<AppInstance> appInstance)
    : m_formHeader(std::move(formHeader)), m_childFormHeader(std::move(childFormHeader)),
      m_childName(std::move(childName)), m_appInstance(std::move(appInstance))
{
    // Tests the member because the parameter of nearly the same name has already been moved from.
    // The other methods dereference m_formHeader without a check and rely on this one.
    if (!m_formHeader)
        throw std::invalid_argument("RestCloud needs the parent document");
}

// For the steps that cannot work without a child document. Code that can do without one tests
// m_childFormHeader itself instead of calling this.
FormHeader &RestCloud::child() const
{
    if (!m_childFormHeader)
        throw std::invalid_argument("the tab has no child document to load into");
    return *m_childFormHeader;
}

// Absent when the parent has no entity definition. The result picks the reading road and, on some
// roads, the fallback app instance.
std::optional<EntityType> RestCloud::parentKind() const
{
    return m_formHeader->entityDefinition ? m_formHeader->entityDefinition->entityType : std::nullopt;
}

QCoro::Task<Value> RestCloud::getAndSetCloudEntityDataAsMap() const { return loadIn(*this); }

// The by-value parameter lives in this coroutine's frame, and awaiting load() here keeps it alive
// until load() is done; returning load()'s task directly would leave it pointing at a destroyed
// object. The copy shares the two documents with the original, so changes to them are seen by the
// caller, but an app instance found during the load stays in the copy.
QCoro::Task<Value> RestCloud::loadIn(RestCloud self)
{
    co_return co_await self.load();
}

QCoro::Task<Value> RestCloud::load()
{
    // Set before anything is read, so the flag stays true even when the load fails later.
    if (m_childFormHeader)
        m_childFormHeader->isDataReloaded = true;

    // Runs only when the caller passed no instance: the session's loaded instances are searched
    // for the application code of the parent's menu path.
    if (!m_appInstance) {
        const std::optional<QString> applicationCode =
            m_formHeader->menuPath ? m_formHeader->menuPath->applicationCode : std::nullopt;
        const auto &loaded = SessionState::instance().loadedAppInstanceList;
        if (loaded) {
            // The loop does not stop at a match, so when two loaded instances share the
            // application code, the later one in the list is used.
            for (const std::shared_ptr<AppInstance> &instance : *loaded) {
                if (instance && instance->applicationCode == applicationCode)
                    m_appInstance = instance;
            }
        }
    }

    // Stays null when the lookup throws or finds no row. The load goes on regardless, so the code
    // below has to test it before use.
    std::shared_ptr<EntityDefinition> lineEntity;
    try {
        lineEntity = co_await getFormLineEntity();
    } catch (const std::exception &e) {
        qCWarning(lcRestCloud, "getCloudEntityDataAsMap getAndSetCloudEntityDataAsMap 1.3 error %s", e.what());
    }

    // A form that may not be read is answered with its field names and empty texts, without any
    // request. This returns before child() is called and skips the tidying steps at the end.
    if (lineEntity && lineEntity->allowGet == 0 && lineEntity->pathType == QLatin1String("ONLY_FORM")) {
        Value blank = Value::object();
        for (const QString &name : formFieldNames(lineEntity))
            blank[name.toStdString()] = "";
        co_return blank;
    }

    // May still contain placeholders; they are replaced further down, once the parent's data is up
    // to date.
    std::optional<QString> address = getPathLinkForChildData(lineEntity);

    // A reference to the parent's own pointer, so the loop below writes the current field texts
    // into the parent document itself. It has to run before the placeholders are replaced, or the
    // address would be built from the values as they were before the user's edits.
    std::shared_ptr<Value> &parentData = m_formHeader->formData;
    if (parentData && parentData->is_object() && m_formHeader->formFields) {
        for (const std::shared_ptr<MenuFormField> &field : *m_formHeader->formFields) {
            if (!field || !field->name)
                continue;
            const QString text = m_formHeader->fieldTexts->text(*field);
            // A text that fails this test leaves the stored value as it was instead of overwriting
            // it.
            if (StringExtension::isNotNull(text))
                (*parentData)[field->name->toStdString()] = text.toStdString();
        }
    }
    // A local link reads the local database with bound values: no back end's query syntax.
    address = net::replacePathParamsWithValue(address, parentData ? &*parentData : nullptr,
                                                      parentKind() != EntityType::local);

    Value data;
    // Throws when there is no child document; from here on the load depends on one.
    FormHeader &childDocument = child();
    // The parent's view mode decides here: lines of a parent still being created are not read,
    // provided the child's definition has fields to build a blank form from.
    if (m_formHeader->formViewMode == FormViewMode::create && hasFormFields(childDocument.entityDefinition))
        data = getReturnDataForNewForm();
    else
        data = co_await getFormData(address, lineEntity);

    // This looks at the child's view mode, not the parent's, and must come after the read, because
    // getFormDataForOthers switches the child to create when it finds no lines.
    if (childDocument.formViewMode == FormViewMode::create) {
        try {
            // A failure here is only logged, and the load continues with the data it has.
            updateNotCopiedFields(lineEntity, data);
        } catch (const std::exception &e) {
            qCWarning(lcRestCloud, "clearing not-copied fields failed: %s", e.what());
        }
    }

    // Takes the data by move and gives it back, filling the child's element names from its lines
    // on the way.
    data = updateEntityDefinition(std::move(data));
    updateChildFormEntityPath(data);
    FormDataShaping::orderLineKeys(data, formFieldNames(lineEntity));
    co_return data;
}

// Takes the child's own definition when it has form fields, otherwise the definition of a matching
// menu path row. Either way the parent's instance code is written into it, and the result is null
// when no row matches.
QCoro::Task<std::shared_ptr<EntityDefinition>> RestCloud::getFormLineEntity()
{
    const std::shared_ptr<EntityDefinition> &parentDefinition = m_formHeader->entityDefinition;
    const std::optional<QString> parentInstanceCode =
        parentDefinition ? parentDefinition->entityInstanceCode : std::nullopt;
    if (m_childFormHeader && hasFormFields(m_childFormHeader->entityDefinition)) {
        std::shared_ptr<EntityDefinition> own = m_childFormHeader->entityDefinition;
        // The definition is shared with the child document, so this write changes it there too.
        own->entityInstanceCode = parentInstanceCode;
        // Returned through a local: QCoro moves from a non-const lvalue handed to co_return.
        co_return own;
    }

    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    // The child name is compared with both the path URL and the path code of a row, so a tab can
    // be named by either.
    const Value childName(m_childName.toStdString());
    MenuPathQuery query{
        Condition::equals(Column::parentPathUrl,
                          restCloudTextOrNull(parentDefinition ? parentDefinition->entityPath : std::nullopt)),
        Condition::anyOf({Condition::equals(Column::pathUrl, childName), Condition::equals(Column::pathCode, childName)})};
    // Narrows the search only when the parent has a path code; without one, the parent's path and
    // the child name decide alone.
    if (parentDefinition && parentDefinition->entityPathCode)
        query.where(Condition::equals(Column::parentPathCode, Value(parentDefinition->entityPathCode->toStdString())));
    const QList<std::shared_ptr<MenuPath>> rows = RestCloudGateway::menuPaths(query);
    if (rows.isEmpty() || !rows.first())
        co_return std::shared_ptr<EntityDefinition>();
    // When several rows match, the first one is taken.
    const std::shared_ptr<MenuPath> &row = rows.first();
    std::shared_ptr<EntityDefinition> lineEntity = row->entityDefinition;
    if (!lineEntity)
        lineEntity = std::make_shared<EntityDefinition>();
    // The row's path URL replaces whatever path the definition carried, and it becomes the tab's
    // address when the child document names none itself.
    lineEntity->entityPath = row->pathUrl;
    lineEntity->entityInstanceCode = parentInstanceCode;
    // The child now shares this definition, so later steps that read its field types or element
    // names see the same object.
    if (m_childFormHeader)
        m_childFormHeader->entityDefinition = lineEntity;
    co_return lineEntity;
}

// Picks the first address available: the child's full address, then its entity path with a limit
// for its entity type, then the line entity's path. An empty entity path counts as missing, and
// without any of the three the result is absent.
std::optional<QString> RestCloud::getPathLinkForChildData(const std::shared_ptr<EntityDefinition> &lineEntity) const
{
    if (m_childFormHeader) {
        const FormHeader &doc = *m_childFormHeader;
        if (doc.fullEntityPath)
            return doc.fullEntityPathText();
        if (doc.entityPath && !doc.entityPath->isEmpty()) {
            const std::optional<EntityType> childType =
                doc.entityDefinition ? doc.entityDefinition->entityType : std::nullopt;
            return FormDataShaping::childPathWithLimit(*doc.entityPath, childType);
        }
    }
    if (lineEntity && lineEntity->entityPath)
        return lineEntity->entityPath;
    return std::nullopt;
}

// Completes the child's menu path if needed, then reads the tab on the road that the parent's
// entity type calls for.
QCoro::Task<Value> RestCloud::getFormData(std::optional<QString> address, std::shared_ptr<EntityDefinition> lineEntity)
{
    FormHeader &childDocument = child();
    // No menu path, no id and an id of 0 or below all count as not stored, and then a row is
    // looked up by application code and path code.
    const bool hasStoredMenuPath = childDocument.menuPath && childDocument.menuPath->id.value_or(0) > 0;
    if (!hasStoredMenuPath && m_appInstance && m_appInstance->instanceCode && lineEntity && lineEntity->menuPathCode) {
        using Column = MenuPathQuery::Column;
        using Condition = MenuPathQuery::Condition;
        const MenuPathQuery query{
            Condition::equals(Column::applicationCode, restCloudTextOrNull(m_appInstance->applicationCode)),
            Condition::equals(Column::pathCode, restCloudTextOrNull(lineEntity->menuPathCode))};
        const QList<std::shared_ptr<MenuPath>> rows = RestCloudGateway::menuPaths(query);
        if (!rows.isEmpty())
            childDocument.menuPath = rows.first();
    }

    // The road follows the parent's type, not the line entity's, so the lines are read the same
    // way as the record they belong to.
    const backend::TabRead road = backend::profile(parentKind()).tabRead;
    std::shared_ptr<AppInstance> instance;
    if (road != backend::TabRead::localTable) {
        instance = m_appInstance;
        // Here the line entity's type is used for the lookup. The SAP and Oracle-like roads try
        // again with the parent's type if this finds nothing.
        if (!instance)
            instance = SessionState::getAppInstance(lineEntity ? lineEntity->entityType : std::nullopt);
    }

    switch (road) {
    case backend::TabRead::sapService:
        co_return co_await getFormDataForSAP(address, instance);
    case backend::TabRead::oracleSimilar:
        co_return co_await getFormDataForOracleCloudSimilar(address, lineEntity, instance);
    case backend::TabRead::rowsInReply:
        co_return co_await getFormDataForOthers(address, instance, lineEntity);
    case backend::TabRead::localTable:
        // Without a link there is no query to run, and the tab is answered as an empty object.
        co_return address ? getFormDataForLocal(*address) : Value::object();
    case backend::TabRead::byAddress:
        if (const std::optional<net::RequestAddress> held = heldTabAddress()) {
            auto reading = getFormDataFromAddress(*held);
            co_return co_await std::move(reading);
        }
        // A document that holds no address is read at the whole address its configuration names.
        if (startsWithHttp(address))
            co_return co_await getFormDataFromAddress(ConfiguredAddress::fromConfiguration(*address));
        co_return Value::object();
    }
    co_return Value::object();
}

std::optional<net::RequestAddress> RestCloud::heldTabAddress() const
{
    if (!m_childFormHeader || !m_childFormHeader->fullEntityPath)
        return std::nullopt;
    return net::RequestAddress::ofHeld(*m_childFormHeader->fullEntityPath);
}

namespace {

// A tab's record read with the Oracle session, at a held or a configured address alike; a failed
// read is an empty tab.
template <class Address>
QCoro::Task<Value> tabDataAt(Address address)
{
    try {
        auto reading = RestCloudGateway::getWithOracleSession(std::move(address));
        const std::optional<Value> decoded = successBody(co_await std::move(reading));
        // JSON that is not an object, such as a top-level array, is treated like a failed read and
        // ends in the empty object below.
        if (decoded && decoded->is_object())
            co_return *decoded;
    } catch (const std::exception &e) {
        qCWarning(lcRestCloud, "reading the tab data failed: %s", e.what());
    }
    co_return Value::object();
}

} // namespace

// Not a coroutine itself: it hands on the task of tabDataAt, whose frame owns the moved address,
// so nothing here has to outlive the call.
QCoro::Task<Value> RestCloud::getFormDataFromAddress(net::RequestAddress address)
{
    return tabDataAt(std::move(address));
}

QCoro::Task<Value> RestCloud::getFormDataFromAddress(ConfiguredAddress address)
{
    return tabDataAt(std::move(address));
}

QCoro::Task<Value> RestCloud::getFormDataForSAP(std::optional<QString> address, std::shared_ptr<AppInstance> instance)
{
    if (!instance)
        instance = SessionState::getAppInstance(parentKind());
    // A relative path is dropped in favour of the child definition's own entity path. The outcome
    // matters only when the child holds no address, since a held one is read first.
    if (!startsWithHttp(address)) {
        const std::shared_ptr<EntityDefinition> &childDefinition = child().entityDefinition;
        address = childDefinition ? childDefinition->entityPath : std::nullopt;
    }
    // A tab the server refused, or could not be read, fails as a tab that failed: an empty tab
    // would look like a record without lines.
    const auto failed = [this](const QString &why) {
        // Records the failure on the child document and returns the exception instead of throwing
        // it, so each caller writes "throw failed(...)". load() does not catch it, so it reaches
        // whoever awaits the tab.
        qCWarning(lcRestCloud).noquote() << "reading the SAP tab data failed:" << why;
        child().status = FormHeaderStatus::loadingFailed;
        child().statusMessage = why;
        return std::runtime_error(why.toStdString());
    };
    std::optional<RestResponse> reply;
    try {
        if (const std::optional<net::RequestAddress> held = heldTabAddress()) {
            auto reading = RestCloudGateway::getCollection(instance, *held);
            reply = co_await std::move(reading);
        } else {
            // A tab that holds no address the rule made is read at its configured path.
            auto reading = RestCloudGateway::getCollection(
                instance, address ? std::optional(ConfiguredAddress::fromConfiguration(*address)) : std::nullopt);
            reply = co_await std::move(reading);
        }
    } catch (const std::exception &e) {
        throw failed(QStringLiteral("The lines could not be read: ") + QString::fromUtf8(e.what()));
    }
    if (!reply)
        throw failed(QStringLiteral("The lines could not be read: the server did not answer."));
    // A reply with status 403, for example, gives "The server refused the lines (HTTP 403)."
    if (!reply->isSuccess())
        throw failed(QStringLiteral("The server refused the lines (HTTP %1).").arg(reply->statusCode));
    // A successful reply without a body, such as a 204, is an empty tab and not a failure. The
    // test must come before parsing, because empty text is not valid JSON and would be reported as
    // an error.
    if (reply->body.isEmpty())
        co_return Value::object();
    const std::optional<Value> decoded = value::parse(reply->body);
    if (!decoded)
        throw failed(QStringLiteral("The server's answer for the lines is not JSON."));
    // A reply without "d" is not an SAP record: the caller learns of it.
    co_return plainSapData(FormDataShaping::sapRecord(*decoded), FormDataShaping::fieldTypesOf(child().entityDefinition.get()));
}

QCoro::Task<Value> RestCloud::getFormDataForOracleCloudSimilar(std::optional<QString> address,
                                                               std::shared_ptr<EntityDefinition> lineEntity,
                                                               std::shared_ptr<AppInstance> instance)
{
    try {
        // Second attempt at finding an instance, this time by the parent's type; getFormData
        // searched by the line entity's type.
        if (!instance)
            instance = SessionState::getAppInstance(parentKind());
        std::optional<RestResponse> reply;
        if (const std::optional<net::RequestAddress> held = heldTabAddress()) {
            auto reading = RestCloudGateway::get(instance, *held);
            reply = co_await std::move(reading);
        } else {
            // A tab that holds no address the rule made is read at its configured path, on the
            // line entity's address when it names no whole one.
            if (!startsWithHttp(address))
                address = net::getFullEntityUrl(instance.get(), lineEntity.get(), {.entityPath = address});
            auto reading = RestCloudGateway::get(
                instance, address ? std::optional(ConfiguredAddress::fromConfiguration(*address)) : std::nullopt);
            reply = co_await std::move(reading);
        }
        // A refused reply or one that cannot be decoded leaves this absent, and the method falls
        // through to the empty object at its end.
        const std::optional<Value> decoded = successBody(reply);
        if (decoded)
            co_return FormDataShaping::objectOrItems(*decoded);
    } catch (const std::exception &e) {
        qCWarning(lcRestCloud, "reading the tab data failed: %s", e.what());
    }
    co_return Value::object();
}

// Returns the reply when it has lines. Otherwise it switches the child to create mode and answers
// one new line, so an empty collection opens as a form to fill in.
QCoro::Task<Value> RestCloud::getFormDataForOthers(std::optional<QString> address,
                                                   std::shared_ptr<AppInstance> instance,
                                                   std::shared_ptr<EntityDefinition> lineEntity)
{
    try {
        std::optional<RestResponse> reply;
        if (const std::optional<net::RequestAddress> held = heldTabAddress()) {
            auto reading = RestCloudGateway::getCollection(instance, *held);
            reply = co_await std::move(reading);
        } else {
            // A relative path is read below the record's own address as the record holds it (the
            // rule's or the configuration's), never climbing out of it; a record that holds none
            // has nothing to put it below and nothing is sent. A whole address is the tab's
            // configured one.
            if (address && !startsWithHttp(address)) {
                const std::optional<net::RequestAddress> below =
                    m_formHeader->fullEntityPath ? net::RequestAddress::ofHeld(*m_formHeader->fullEntityPath).below(*address)
                                                 : std::nullopt;
                if (!below)
                    co_return Value::object();
                auto reading = RestCloudGateway::getCollection(instance, *below);
                reply = co_await std::move(reading);
            } else {
                auto reading = RestCloudGateway::getCollection(
                    instance, address ? std::optional(ConfiguredAddress::fromConfiguration(*address)) : std::nullopt);
                reply = co_await std::move(reading);
            }
        }
        const std::optional<Value> decoded = successBody(reply);
        if (!decoded)
            co_return Value::object();
        // The instance's type tells the helper which reply shape to expect; without an instance it
        // gets none.
        Value data = net::getDataFromRestResult(*decoded, instance ? instance->type : std::nullopt);
        const Value *items = value::find(data, "items");
        if (items && items->is_array() && !items->empty())
            co_return data;
        // No record yet: the tab opens as a new line, prefilled from the parent where a field says so.
        child().formViewMode = FormViewMode::create;
        // Null when the parent has no data, in which case no field below finds a value to take
        // over.
        const Value parentData = m_formHeader->formData ? *m_formHeader->formData : Value(nullptr);
        Value line = Value::object();
        if (lineEntity && lineEntity->formFields) {
            for (const auto &field : *lineEntity->formFields) {
                if (!field || !field->name)
                    continue;
                // If a field's parentFieldName is "OrderId" and the parent's data holds "OrderId":
                // 1001, the new line starts with 1001 in that field. Fields that name no parent
                // field start as null.
                const Value *parentValue =
                    field->parentFieldName ? value::find(parentData, field->parentFieldName->toStdString()) : nullptr;
                // The key is written even when there is no value, so the new line has an entry for
                // each named field.
                line[field->name->toStdString()] = parentValue && !parentValue->is_null() ? *parentValue : Value(nullptr);
            }
        }
        // Other keys of an object reply are kept beside the new "items"; a reply of another shape
        // is replaced.
        if (!data.is_object())
            data = Value::object();
        data["items"] = Value::array({line});
        co_return data;
    } catch (const std::exception &e) {
        qCWarning(lcRestCloud, "reading the tab data failed: %s", e.what());
    }
    co_return Value::object();
}

// Runs the link as a local query and returns its rows under "items". An empty result becomes one
// blank line, whereas an exception gives an object without "items".
Value RestCloud::getFormDataForLocal(const QString &link)
{
    FormHeader &childDocument = child();
    // Stored before the query runs, so the child keeps the link with its placeholders filled in
    // even if the query fails.
    childDocument.entityPath = link;
    try {
        Value rows = RestCloudGateway::runLocalQuery(link);
        if (!rows.is_array() || rows.empty()) {
            const std::shared_ptr<EntityDefinition> &definition = childDocument.entityDefinition;
            QStringList names;
            // Element names go before form field names, even when their list is empty. An absent
            // name is kept as an empty text, so the list keeps its length and positions.
            if (definition && definition->elementNames) {
                for (const std::optional<QString> &name : *definition->elementNames)
                    names.append(name.value_or(QString()));
            } else {
                names = formFieldNames(definition);
            }
            rows = Value::array({FormDataShaping::blankLocalLine(link, names)});
        }
        return Value{{"items", std::move(rows)}};
    } catch (const std::exception &e) {
        qCWarning(lcRestCloud, "reading the local tab data failed: %s", e.what());
    }
    return Value::object();
}

// Builds the form without asking a back end: each named field gets an empty text, and the menu
// paths below this definition become "links".
Value RestCloud::getReturnDataForNewForm()
{
    const std::shared_ptr<EntityDefinition> &definition = child().entityDefinition;
    Value data = Value::object();
    for (const QString &name : formFieldNames(definition))
        data[name.toStdString()] = "";
    if (!definition)
        return data;
    std::optional<QString> pathBeforeKeys;
    // Cuts the path at the first "(" to drop record keys: "Orders(12)/Lines" becomes "Orders", and
    // a path without "(" stays whole.
    if (definition->entityPath)
        pathBeforeKeys = definition->entityPath->section(QLatin1Char('('), 0, 0);
    const QList<std::shared_ptr<MenuPath>> rows = RestCloudGateway::menuPaths(MenuPathQuery::childrenOfParentCodes(
        restCloudTextOrNull(definition->menuPathCode), restCloudTextOrNull(pathBeforeKeys)));
    // "links" is added only when rows were found, so a form without child paths has no such key.
    if (!rows.isEmpty()) {
        Value links = Value::array();
        for (const std::shared_ptr<MenuPath> &row : rows) {
            if (row)
                links.push_back(FormDataShaping::childLink(row->pathUrl.value_or(QString()), row->pathCode.value_or(QString())));
        }
        data["links"] = std::move(links);
    }
    return data;
}

void RestCloud::updateNotCopiedFields(const std::shared_ptr<EntityDefinition> &lineEntity, Value &data)
{
    if (!lineEntity || !lineEntity->formFields)
        return;
    QStringList notCopied;
    for (const auto &field : *lineEntity->formFields) {
        // A field without the flag counts as one that may be copied.
        if (field && field->name && field->isNotCopied.value_or(false))
            notCopied.append(*field->name);
    }
    FormDataShaping::clearNotCopiedFields(data, notCopied);
}

Value RestCloud::updateEntityDefinition(Value data)
{
    if (!m_childFormHeader) {
        if (const Value *items = value::find(data, "items"))
            return Value{{"items", *items}};
        return data;
    }
    const std::shared_ptr<EntityDefinition> &childDefinition = m_childFormHeader->entityDefinition;
    if (!childDefinition)
        return data;
    const std::shared_ptr<EntityDefinition> &parentDefinition = m_formHeader->entityDefinition;
    // Repeated here because getFormLineEntity may have thrown or found no row, and then the
    // child's definition has not yet received the parent's instance code.
    childDefinition->entityInstanceCode = parentDefinition ? parentDefinition->entityInstanceCode : std::nullopt;
    // Names already present are kept, so the lines of this answer fill the list only when it is
    // missing or empty.
    if (childDefinition->elementNames && !childDefinition->elementNames->isEmpty())
        return data;
    auto names = std::make_shared<EntityDefinition::OptionalTexts>();
    for (const QString &name : FormDataShaping::elementNamesFromItems(data))
        names->append(name);
    childDefinition->elementNames = std::move(names);
    return data;
}

// For parents on the Oracle-like road, makes a single line's own link the child's address. Without
// such a link the child's addresses stay as they are.
void RestCloud::updateChildFormEntityPath(const Value &data)
{
    if (backend::profile(parentKind()).tabRead != backend::TabRead::oracleSimilar || !m_childFormHeader)
        return;
    const std::optional<QString> self = FormDataShaping::selfLinkOfSingleLine(data);
    const EntityDefinition *parent = m_formHeader ? m_formHeader->entityDefinition.get() : nullptr;
    if (!self || !parent)
        return;
    // The line's own link becomes the tab's address only inside the record's service.
    const std::shared_ptr<AppInstance> instance =
        m_appInstance ? m_appInstance : SessionState::getAppInstance(parent->entityType);
    // An absent result means the link was not accepted for this record's service; both stored
    // addresses then keep their values and only a warning is logged.
    if (const std::optional<net::RequestAddress> own =
            RowAddress::recordAddress(*self, *parent, instance.get(), net::RequestAddress::Use::read)) {
        // The tab holds the address the rule made, and is read there next time as it was made.
        m_childFormHeader->entityPath = own->text();
        // This is the address heldTabAddress() returns on the next load, ahead of any configured
        // path. It carries the limit, while entityPath above keeps the plain text.
        m_childFormHeader->fullEntityPath = FormDataShaping::childAddressWithLimit(*own, parentKind());
    } else
        qCWarning(lcRestCloud) << "the line's own link leads out of the record's service and was not taken";
}
