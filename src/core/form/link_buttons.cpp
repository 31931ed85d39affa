/*
 * Turns the link values of a record into lists of controls and carries out what those controls do:
 * upload a file, or open a child form inside the tab. The functions that build controls only
 * describe them; work starts with uploadFile or ChildFormButton::press. A press takes its child
 * from memory, from a blank record built out of menu metadata, or from a request's answer, and the
 * child then goes through storeButtonChild into the shared child form maps. The tab's cubit is
 * told when a press starts and how it ends, and it may disappear while a request is running.
 */
#include "core/form/link_buttons.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/form/href_link_actions.h"
#include "core/form/line_actions.h"
#include "core/form/show_form_cubit.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/rest_result.h"
#include "core/net/request_address.h"
#include "core/net/server_link.h"
#include "core/net/row_address.h"
#include "core/session/host_address.h"
#include "core/shell/dialog_service.h"

#include <QUrl>

namespace {

// A missing key and a null value both come back as empty text, so callers can compare the result
// directly without checking for presence first.
QString linkEntryText(const Value &entry, const char *key)
{
    const Value *v = value::find(entry, key);
    return v && !v->is_null() ? value::toQString(*v) : QString();
}

// Matches only the all-lower and all-upper spellings. Any other text, including the empty text of
// an entry without an action type, becomes a get: "PATCH" gives patch, while "Patch" gives get.
HrefLinkAction actionOfType(const QString &type)
{
    if (type == QLatin1String("post") || type == QLatin1String("POST"))
        return HrefLinkAction::post;
    if (type == QLatin1String("patch") || type == QLatin1String("PATCH"))
        return HrefLinkAction::patch;
    if (type == QLatin1String("delete") || type == QLatin1String("DELETE"))
        return HrefLinkAction::delete_;
    if (type == QLatin1String("LOCAL_UPDATE") || type == QLatin1String("local_update"))
        return HrefLinkAction::localUpdate;
    if (type == QLatin1String("LOCAL_GET") || type == QLatin1String("local_get"))
        return HrefLinkAction::localGet;
    return HrefLinkAction::get;
}

// Files the child under the link's address in the record and, when there is one, in the top-level
// document. Both maps hold the same child object, so a change made through one is seen through the
// other.
void storeButtonChild(const LinkButtons::ChildFormButton &button, const std::shared_ptr<FormHeader> &child)
{
    if (button.topLevelFormHeader) {
        if (!button.topLevelFormHeader->childForms)
            button.topLevelFormHeader->childForms = std::make_shared<ChildForms>();
        button.topLevelFormHeader->childForms->insert(button.href, child);
    }
    if (!button.formHeader->childForms)
        button.formHeader->childForms = std::make_shared<ChildForms>();
    button.formHeader->childForms->insert(button.href, child);
    // A copy of the record, without its child forms: the record holds the child, so the child
    // holding the record itself would keep both alive for good.
    std::shared_ptr<FormHeader> parentCopy = FormHeader::withCopy(*button.formHeader);
    // Assigns a new map instead of clearing the copied one, so the record's own map stays intact
    // even if the copy shares it.
    parentCopy->childForms = std::make_shared<ChildForms>();
    child->parentFormCopy = std::move(parentCopy);
}

// Returns null when the menu path is absent or carries no definition; each caller then supplies
// its own fallback. Otherwise the result is a separate object, so callers can replace its field
// list and element names without changing the menu path's definition.
std::shared_ptr<EntityDefinition> childDefinitionOf(const MenuPath *menuPath)
{
    if (!menuPath || !menuPath->entityDefinition)
        return nullptr;
    auto definition = std::make_shared<EntityDefinition>(*menuPath->entityDefinition);
    // Fields found for the menu id replace the whole copied list, even when the found list is
    // empty. Without an id or a result, the fields copied with the definition remain.
    if (menuPath->id)
        if (std::optional<std::vector<MenuFormField>> fields = MenuPathRepository::getMenuFields(menuPath->id)) {
            auto list = std::make_shared<EntityDefinition::FieldList>();
            for (MenuFormField &field : *fields)
                list->append(std::make_shared<MenuFormField>(std::move(field)));
            definition->formFields = std::move(list);
        }
    return definition;
}

// The record's childForms must exist before this is called; press checks that. False means nothing
// was stored or reported, so press can still fetch the child.
bool showExistingChild(const LinkButtons::ChildFormButton &button, ShowFormCubit *cubit)
{
    const std::shared_ptr<FormHeader> stored = button.formHeader->childForms->value(button.name);
    if (!stored)
        return false;
    std::shared_ptr<FormHeader> copy = FormHeader::withCopy(*stored);
    // A stored child without data counts as not loaded, since showing it would give an empty form
    // instead of asking the server.
    if (!copy->formData || copy->formData->empty())
        return false;
    storeButtonChild(button, copy);
    if (cubit)
        cubit->emitShowFormFetchingNewDataCompleted(cubit->getFormWidget());
    return true;
}

// Builds a blank child record from metadata alone, without a request. It returns false only when
// no menu path is found, before anything is stored or emitted, which lets press fall back to the
// link's request.
bool prepareProgramRequest(LinkButtons::ChildFormButton &button, ShowFormCubit *cubit)
{
    if (!button.childMenuPath)
        button.childMenuPath = button.findChildMenuPath();
    if (!button.childMenuPath)
        return false;
    std::shared_ptr<EntityDefinition> definition = childDefinitionOf(button.childMenuPath.get());
    if (!definition)
        definition = std::make_shared<EntityDefinition>();
    auto header = FormHeader::withEntity(button.href, definition);
    Value data = Value::object();
    // Each named field goes into both the field list and the data, so every field shown has a key.
    // Fields "status" with default "NEW" and "note" without one give {"status": "NEW", "note":
    // null}. Defaults are stored as text, so a default of 5 becomes "5". Fields without a name are
    // skipped, as they have no key.
    if (definition->formFields)
        for (const auto &field : *definition->formFields)
            if (field && field->name) {
                header->formFields->push_back(field);
                data[toStd(*field->name)] = field->defaultValue ? Value(toStd(*field->defaultValue)) : Value();
            }
    header->formData = std::make_shared<Value>(std::move(data));
    definition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    storeButtonChild(button, header);
    if (cubit)
        cubit->emitShowFormFetchingNewDataCompleted(cubit->getFormWidget());
    return true;
}

} // namespace

namespace LinkButtons {

// Decides by field name first, then by the shape of the value: "FileUrl" must be non-empty text, a
// map is one reference, a list holds many links, and anything else yields the placeholder. An
// empty list yields neither controls nor placeholder.
LinkControls linkControls(FormHeader &record, const QString &fieldName, const Value &value,
                          std::optional<QString> buttonRelType)
{
    LinkControls out;
    if (fieldName == QLatin1String("FileUrl")) {
        const QString address = value.is_string() ? value::toQString(value) : QString();
        if (address.isEmpty()) {
            out.placeholder = true;
            return out;
        }
        out.controls.push_back({LinkControl::Kind::button, fieldName, address, HrefLinkType::self, HrefLinkAction::get, false});
        out.controls.push_back({LinkControl::Kind::childEntry, fieldName, address});
        out.leadingGap = true;
        return out;
    }
    if (!value.is_array() && !value.is_object()) {
        out.placeholder = true;
        return out;
    }
    // A reference map always gives a button and a child entry, with an empty address when "link"
    // is missing or null.
    if (value.is_object()) {
        const QString address = linkEntryText(value, "link");
        out.controls.push_back({LinkControl::Kind::button, fieldName, address, HrefLinkType::child, HrefLinkAction::get, true});
        out.controls.push_back({LinkControl::Kind::childEntry, fieldName, address});
        out.leadingGap = true;
        return out;
    }
    // Starts as the caller's choice and can change to "action" part way through the list. The
    // switch holds for the entries after it but not for those already handled, so the order of the
    // entries matters.
    std::optional<QString> kind = buttonRelType;
    bool madeOne = false;
    for (const Value &entry : value) {
        // An entry that is not a map names no link.
        if (!entry.is_object())
            continue;
        const QString rel = linkEntryText(entry, "rel");
        const QString href = linkEntryText(entry, "href");
        const QString name = linkEntryText(entry, "name");
        const QString linkKind = linkEntryText(entry, "kind");
        const QString actionType = linkEntryText(entry, "actionType");
        // Switches only when the caller gave no kind and the entry has a "kind" key. An entry with
        // rel "action" and kind "Collection" switches the list and gets an action button itself; a
        // later entry with rel "child" then gets no button.
        if (rel == QLatin1String("action") && !kind && entry.contains("kind")
            && (linkKind == QLatin1String("LOCAL_GET") || actionType == QLatin1String("LOCAL_GET")
                || linkKind.toLower() == QLatin1String("collection")))
            kind = QStringLiteral("action");
        // Tested before the action mode, so upload entries get their control in either mode.
        if (linkKind == QLatin1String("upload")) {
            out.controls.push_back({LinkControl::Kind::upload, name, href, HrefLinkType::child, HrefLinkAction::post, false});
            madeOne = true;
        } else if (kind != QLatin1String("action")) {
            if (rel == QLatin1String("child")) {
                // Looks up the record's own "self" link, not the child's. With several "self"
                // links the last one decides, and one that yields no address clears fullEntityPath
                // instead of keeping an earlier value.
                const Value *links = record.formData ? value::find(*record.formData, "links") : nullptr;
                if (links && links->is_array())
                    for (const Value &own : *links)
                        if (linkEntryText(own, "rel") == QLatin1String("self")) {
                            const std::optional<net::RequestAddress> self =
                                RowAddress::ownSelfAddress(record.entityDefinition.get(), linkEntryText(own, "href"));
                            record.fullEntityPath = self ? std::optional(self->held()) : std::nullopt;
                        }
                out.controls.push_back({LinkControl::Kind::button, name, href, HrefLinkType::child, HrefLinkAction::get, true});
                madeOne = true;
            }
        } else if (rel == QLatin1String("action")) {
            out.controls.push_back({LinkControl::Kind::button, name, href, HrefLinkType::action, actionOfType(actionType), true});
            madeOne = true;
        }
        if (madeOne)
            out.controls.push_back({LinkControl::Kind::childEntry, name, href});
    }
    out.leadingGap = !out.controls.empty();
    return out;
}

// Accepts a map, JSON text of such a map, or loose text, tried in that order. Null, numbers and
// lists give no address, whereas any text gives one, possibly empty.
std::optional<QString> sapAddress(const Value &value)
{
    const auto fromMap = [](const Value &map) -> std::optional<QString> {
        const Value *deferred = value::find(map, "__deferred");
        const Value *uri = deferred ? value::find(*deferred, "uri") : nullptr;
        return uri ? std::optional(value::toQString(*uri)) : std::nullopt;
    };
    if (value.is_object())
        return fromMap(value);
    if (!value.is_string())
        return std::nullopt;
    const QString text = value::toQString(value);
    if (const std::optional<Value> decoded = value::parse(text); decoded && decoded->is_object())
        if (const std::optional<QString> uri = fromMap(*decoded))
            return uri;
    // Handles map text that is not valid JSON. In {__deferred:{uri:Orders(1)/Items}} the part
    // after the last "uri:" is Orders(1)/Items}}, and removing the braces leaves Orders(1)/Items.
    // Text without "uri:" is taken whole, minus any closing braces.
    const qsizetype at = text.lastIndexOf(QStringLiteral("uri:"));
    QString rest = at >= 0 ? text.mid(at + 4) : text;
    rest.remove(QLatin1Char('}'));
    return rest;
}

LinkControls sapLinkControls(const QString &fieldName, const Value &value)
{
    LinkControls out;
    if (value.is_null()) {
        out.placeholder = true;
        return out;
    }
    // Without an address there is no button to press, but the child entry is still listed with an
    // empty address.
    const std::optional<QString> address = sapAddress(value);
    if (address)
        out.controls.push_back({LinkControl::Kind::button, fieldName, *address, HrefLinkType::self, HrefLinkAction::get, false});
    out.controls.push_back({LinkControl::Kind::childEntry, fieldName, address.value_or(QString())});
    return out;
}

// Exactly one of address and refusal is filled in, so callers can test the address and show the
// refusal otherwise. Blanks around the link are trimmed before it is resolved.
ResolvedLink resolveLink(const QString &href, const AppInstance *instance, const EntityDefinition *definition)
{
    ResolvedLink out;
    if (!instance || !definition) {
        out.refusal = QStringLiteral("The link cannot be followed: the form has no instance.");
        return out;
    }
    out.address = RowAddress::recordAddress(href.trimmed(), *definition, instance, net::RequestAddress::Use::write);
    if (!out.address)
        out.refusal = QStringLiteral("The link leads outside the record's service on its instance: nothing was sent.");
    return out;
}

// Takes its arguments by value because they must outlive the suspension while the file is being
// sent. The outcome starts as a failure, so each early return needs only its texts; the title
// stays empty on success and on an ordinary failure.
QCoro::Task<UploadOutcome> uploadFile(std::shared_ptr<AppInstance> instance, std::shared_ptr<const EntityDefinition> definition,
                                      QString href, std::optional<UploadFile> file)
{
    UploadOutcome outcome;
    if (!file) {
        outcome.title = QStringLiteral("Invalid File");
        outcome.message = QStringLiteral("Unable to read the file contents");
        co_return outcome;
    }
    const ResolvedLink link = resolveLink(href, instance.get(), definition.get());
    if (!link.address) {
        outcome.title = QStringLiteral("Upload refused");
        outcome.message = link.refusal;
        co_return outcome;
    }
    try {
        std::shared_ptr<RestService> service = RestService::init(instance);
        auto task = service->fileUpload(*link.address, *file);
        const RestResponse response = co_await std::move(task);
        const std::optional<Value> body = value::parse(response.body);
        // A 2xx status alone is not enough: status 200 with {"error": "Too large"} ends as "Upload
        // failed: Too large". A body that is not a JSON map is judged by its status only.
        const bool saysError = body && body->is_object() && body->contains("error");
        outcome.success = response.isSuccess() && !saysError;
        outcome.message = outcome.success ? QStringLiteral("File is successfully uploaded")
            : saysError ? QStringLiteral("Upload failed: ") + value::toQString((*body)["error"])
                        : QStringLiteral("Upload failed: ") + QString::fromUtf8(HttpError::fromResponse(response).what());
    } catch (const OutcomeUnknownError &) {
        // This handler has to stay ahead of the general one, because the first match wins.
        // Reported as a plain failure, a file that may already be stored would invite a second
        // upload.
        outcome.title = QStringLiteral("Upload outcome unknown");
        outcome.message = QStringLiteral("The answer was cut off after the file was sent: the server may have stored it. "
                                         "Reopen the record to see before uploading it again.");
    } catch (const std::exception &e) {
        outcome.message = QStringLiteral("Upload failed: ") + QString::fromUtf8(e.what());
    }
    co_return outcome;
}

// A name without "_" is used whole; "po_orderLines" passes on only "orderLines".
QString ChildFormButton::label() const
{
    return StringExtension::camelToCapitalize(name.section(QLatin1Char('_'), -1));
}

// Needs the record's entity path even for the search by code, and returns null without it. When
// several rows match, the first one is taken.
std::shared_ptr<MenuPath> ChildFormButton::findChildMenuPath() const
{
    const EntityDefinition *definition = formHeader ? formHeader->entityDefinition.get() : nullptr;
    if (!definition || !definition->entityPath)
        return nullptr;
    // The module API of the record's own menu path takes precedence over the button's. With
    // neither, the search covers all modules.
    std::optional<QString> moduleApi;
    if (formHeader->menuPath && formHeader->menuPath->moduleApi)
        moduleApi = formHeader->menuPath->moduleApi;
    else if (menuPath && menuPath->moduleApi)
        moduleApi = menuPath->moduleApi;
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    // Rows whose path equals their parent path are left out, so an entry that is its own parent is
    // not taken for a child.
    MenuPathQuery query{Condition::equals(Column::type, toStd(toValue(definition->entityType))),
                        Condition::differsFrom(Column::pathUrl, Column::parentPathUrl),
                        Condition::equals(Column::parentPathUrl, toStd(*definition->entityPath))};
    if (moduleApi)
        query.where(Condition::equals(Column::moduleApi, toStd(*moduleApi)));
    std::vector<MenuPath> rows = MenuPathRepository::find(query);
    if (rows.empty())
        rows = MenuPathRepository::find(MenuPathQuery::byCode(name));
    return rows.empty() ? nullptr : std::make_shared<MenuPath>(std::move(rows.front()));
}

// Tries the local sources first and sends the request only if they produced nothing. The shared
// pointer held here also keeps the record alive, so the reference to it stays valid across each
// suspension.
QCoro::Task<void> ChildFormButton::press(std::shared_ptr<ChildFormButton> self, QPointer<QObject> context)
{
    if (!self || !self->formHeader)
        co_return;
    QPointer<ShowFormCubit> cubit(LineActions::tabCubitOf(context));
    // From here on the tab has been told that data is being fetched. Any exit added below must
    // also report an end to it, as the existing ones do while the cubit lives.
    if (cubit)
        cubit->emitShowFormFetchingNewData();
    FormHeader &record = *self->formHeader;
    bool done = record.childForms && !record.childForms->empty() && record.childForms->contains(self->name)
        && showExistingChild(*self, cubit);
    const MenuPath *recordPath = record.menuPath.get();
    if (recordPath && self->linkType != HrefLinkType::action && recordPath->navigationGroup == QStringLiteral("REQUEST")
        && recordPath->pathType == QStringLiteral("DATA"))
        done = prepareProgramRequest(*self, cubit);
    if (done)
        co_return;

    LinkRequest request = self->request;
    // The default request captures nothing and takes its arguments by value, so the running
    // coroutine does not depend on the lambda object. The actions object lives in the coroutine's
    // frame until the answer arrives.
    if (!request)
        request = [](QObject *c, QString href, std::shared_ptr<AppInstance> instance, std::shared_ptr<FormHeader> header,
                     std::optional<HrefLinkAction> action,
                     std::optional<HrefLinkType> type) -> QCoro::Task<std::optional<Value>> {
            HrefLinkActions actions;
            auto task = actions.completeHrefLinkAction(c, std::move(href), std::move(instance), std::move(header), action, type);
            std::optional<Value> answer = co_await std::move(task);
            co_return answer;
        };
    std::optional<Value> answer;
    QString failure;
    try {
        auto task = request(context, self->href, self->appInstance, self->formHeader, self->hrefLinkAction, self->linkType);
        answer = co_await std::move(task);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The tab may have closed during the request, which leaves this pointer null. The answer is
    // then dropped and no child is stored.
    if (!cubit)
        co_return;
    if (!answer) {
        cubit->emitShowFormFetchingNewDataError(cubit->getFormWidget(),
                                                failure.isEmpty() ? QStringLiteral("Unable to complete last request") : failure);
        co_return;
    }
    // The checks run in order: error, patch, message, then rows. An answer that is not a map skips
    // them all, stores no child and only ends the fetching state.
    if (answer->is_object()) {
        const Value *error = value::find(*answer, "error");
        if (error) {
            // A patch that answers an error failed like any other request.
            cubit->emitShowFormFetchingNewDataError(cubit->getFormWidget(), value::toQString(*error));
            co_return;
        }
        if (self->hrefLinkAction == HrefLinkAction::patch) {
            auto task = DialogServices::dialogs().showListMessage(context, *answer);
            co_await std::move(task);
            // Checked again because the tab can close while the message dialog is open.
            if (cubit)
                cubit->emitShowFormUpdated(cubit->getFormWidget(), QStringLiteral("Request successfully completed"));
            co_return;
        }
        // An answer with a "message" is a notice, not data: {"message": "Saved"} updates the tab
        // with that text and creates no child form.
        if (const Value *message = value::find(*answer, "message")) {
            cubit->emitShowFormUpdated(cubit->getFormWidget(), value::toQString(*message));
            co_return;
        }
        // Only a path that was found is kept. After a failed search the pointer stays null, so the
        // next press that gets here searches again.
        if (!self->childMenuPath)
            self->childMenuPath = self->findChildMenuPath();
        std::shared_ptr<EntityDefinition> definition = childDefinitionOf(self->childMenuPath.get());
        const EntityDefinition *recordDefinition = record.entityDefinition.get();
        // Without metadata for the child, a minimal definition is made from the button itself: the
        // link's name and address, plus the module, type and instance of the record it belongs to.
        if (!definition) {
            EntityDefinition::Params params;
            params.entityName = self->name;
            params.entityPath = self->href;
            params.entityHierarchyType = EntityHierarchyType::buttonChild;
            if (recordDefinition) {
                params.entityModule = recordDefinition->entityModule;
                params.entityType = recordDefinition->entityType;
                params.entityInstanceCode = recordDefinition->entityInstanceCode;
            }
            definition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
        }
        auto child = FormHeader::withEntity(self->href, definition);
        Value rows = answer->empty() ? Value{{"items", Value::array()}}
                                     : net::getDataFromRestResult(
                                           *answer, recordDefinition ? recordDefinition->entityType : std::nullopt);
        // The child form's data must be a map with an "items" list. Any other shape is replaced by
        // an empty list, so the form opens without rows.
        if (!rows.is_object() || !rows.contains("items") || !rows["items"].is_array())
            rows = Value{{"items", Value::array()}};
        child->formData = std::make_shared<Value>(std::move(rows));
        // Set only when the answer itself is empty: {} gives this message, {"items": []} does not.
        if (answer->empty())
            child->statusMessage = QStringLiteral("No records found");
        // Rows read for a record that is already stored are that record's rows, not new ones:
        // only a new record's child is saved as new.
        child->formViewMode = record.formViewMode == FormViewMode::create ? FormViewMode::create : FormViewMode::update;
        definition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
        storeButtonChild(*self, child);
    }
    if (cubit)
        cubit->emitShowFormFetchingNewDataCompleted(cubit->getFormWidget(true));
}

} // namespace LinkButtons
