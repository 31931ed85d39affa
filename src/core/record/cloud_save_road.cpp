/*
 * Saves a document tree to the cloud back end, one awaited request after another, and sums up the
 * result on the start document. saveCloudEntityDetails opens a SaveRun, which
 * saveFormHeaderRecursion carries down the tree. For a document it either packs the record and its
 * child lines into one payload, or sends the record's own changes and then walks its child forms
 * and lines. Both ways fill changedData, a map from target address to values, which sendDocument
 * passes to FormHeaderRepositoryCloud and then strips of address entries. settleOutcome has to run
 * last, since it reads the outcomes that note gathered.
 */
#include "core/record/cloud_save_road.h"

#include "core/document/form_header.h"
#include "core/document/save_payload_override.h"
#include "core/record/cloud_save_logging.h"
#include "core/record/cloud_sender.h"
#include "core/record/save_payload.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/shell/session_log.h"

#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace CloudSaveRoad {

namespace {

// The child form with this title adds no lines to a single payload, though its mode and change map
// are still remembered and restored.
const QString kSkippedTab = QStringLiteral("ShipmentTransactionRequests Errors");
const QString kUniqueMark = QStringLiteral("_QVUK_");

// Business documents whose endpoints take the whole document in one request.
bool alwaysSingleForm(const std::optional<QString> &entityPath)
{
    // The whole path is compared, case included, so a path with a suffix such as
    // "inventoryTransactions-transactionLines" needs its own entry.
    static const QStringList paths{
        QStringLiteral("inventoryTransactions"),        QStringLiteral("inventoryTransactions-transactionLines"),
        QStringLiteral("receivingReceiptRequests"),     QStringLiteral("operationTransactions"),
        QStringLiteral("resourceTransactions"),         QStringLiteral("materialTransactions"),
        QStringLiteral("operationStartStops"),          QStringLiteral("receivingReceiptTransactionRequests"),
        QStringLiteral("pickWaves"),                    QStringLiteral("pickTransactions"),
        QStringLiteral("shipmentTransactionRequests"),  QStringLiteral("cycleCountTransactions"),
        QStringLiteral("A_MaterialDocumentHeader"),     QStringLiteral("CancelItem"),
        QStringLiteral("Cancel")};
    return entityPath && paths.contains(*entityPath);
}

// Accepts the JSON value true or exactly the text "true"; "True", 1 or a missing mark all count as
// not new.
bool isMarkedNew(const Value &record)
{
    const Value *mark = value::find(record, "qvIsNewElement");
    return mark && ((mark->is_boolean() && mark->get<bool>()) || (mark->is_string() && mark->get<std::string>() == "true"));
}

// Gives null for a missing, non-array or empty list, so a caller may use front() or index 0
// without a further check. The pointer leads into formData and holds only while that value is left
// unchanged.
const Value *itemsOf(const FormHeader &document)
{
    if (!document.formData)
        return nullptr;
    const Value *items = value::find(*document.formData, "items");
    return items && items->is_array() && !items->empty() ? items : nullptr;
}

// An unset status equals none of these values, so a document that was never sent gives false.
bool savedOrFailed(const std::optional<FormHeaderStatus> &status)
{
    return status == FormHeaderStatus::updated || status == FormHeaderStatus::updateFailed
           || status == FormHeaderStatus::validationFailedForSave;
}

bool failed(const std::optional<FormHeaderStatus> &status)
{
    return status == FormHeaderStatus::updateFailed || status == FormHeaderStatus::validationFailedForSave;
}

// The field-level changes recorded on a document before a save (field name -> value). Entries
// keyed by an address belong to a send and are never taken for field values.
Value pendingFieldChanges(const FormHeader &document)
{
    Value pending = Value::object();
    if (!document.changedData || !document.changedData->is_object())
        return pending;
    for (auto it = document.changedData->begin(); it != document.changedData->end(); ++it) {
        if (!QString::fromStdString(it.key()).startsWith(QLatin1String("http")))
            pending[it.key()] = it.value();
    }
    return pending;
}

// Decides whether a refused update is worth reporting. Both sources count: edited field texts and
// changes already recorded in changedData.
bool hasFieldEdits(const FormHeader &document)
{
    if (document.formFields) {
        for (const auto &field : *document.formFields) {
            if (field && document.fieldTexts->isChanged(*field))
                return true;
        }
    }
    return !pendingFieldChanges(document).empty();
}

// The status and message go on the document first, so that settleOutcome can later copy them to
// the start document.
void reportOnDocument(FormHeader &document, FormHeaderStatus status, const QString &message)
{
    document.status = status;
    document.statusMessage = message;
    shell::updateSessionLog(message, std::nullopt, document.entityPath);
    shell::showLastSessionLog();
    qCDebug(lcCloudSave).noquote() << message;
}

// The key a child form's lines are gathered under, and the member name it is sent as.
QString childKeyOf(const QString &title)
{
    // "Lots_QVUK_3(2)" gives "Lots_QVUK_3", and memberNameOf later cuts that to "Lots". Without
    // the mark, the text after the last underscore is used: "Receipt_lines" gives "lines", and a
    // title without an underscore stays whole.
    if (title.contains(kUniqueMark))
        return title.section(QLatin1Char('('), 0, 0);
    const qsizetype underscore = title.lastIndexOf(QLatin1Char('_'));
    return underscore < 0 ? title : title.mid(underscore + 1);
}

QString memberNameOf(const QString &childKey)
{
    const qsizetype mark = childKey.indexOf(kUniqueMark);
    return mark < 0 ? childKey : childKey.left(mark);
}

// Unlike childKeyOf this keeps underscores: "Lot_Numbers(1)" gives "Lot_Numbers", the member name
// a sub-form gets inside its line.
QString subFormKeyOf(const QString &title) { return title.section(QLatin1Char('('), 0, 0); }

// Documents whose mode or change map a payload build touched only to read them; put back after.
struct Touched {
    std::shared_ptr<FormHeader> document;
    std::optional<FormViewMode> mode;
    std::shared_ptr<Value> changedData;
};

// Has to run before the mode or the change map is altered. The map is copied by value, and a
// missing one is stored as an empty object, so that is what the document gets back.
void remember(std::vector<Touched> &touched, const std::shared_ptr<FormHeader> &document)
{
    touched.push_back({document, document->formViewMode,
                       std::make_shared<Value>(document->changedData ? *document->changedData : Value::object())});
}

// The change map of a document, read without leaving it on the document.
Value changeMapOf(FormHeader &document, const AppInstance *appInstance)
{
    // The call does replace changedData on the document; it is only undone because childFormData
    // remembers each document first and the single form builder restores it. Field edits that the
    // call writes into formData stay there.
    updateChangedDataFromFields(document, appInstance);
    return document.changedData ? *document.changedData : Value::object();
}

Value childFormData(FormHeader &header, const AppInstance *appInstance, std::vector<Touched> &touched)
{
    Value childData = Value::object();
    for (const auto &[title, child] : *header.childForms) {
        if (!child)
            continue;
        remember(touched, child);
        child->formViewMode = header.formViewMode;
        if (title == kSkippedTab)
            continue;
        Value lineList = Value::array();
        // Every line goes out, those nobody looked at too: made here.
        const FormHeader::Lines lines = child->allLines();
        for (const auto &line : lines) {
            if (!line)
                continue;
            remember(touched, line);
            // A line inside a single payload goes out whole, as the create-mode rules take it.
            line->formViewMode = FormViewMode::create;
            // Holds at most one entry, the line's address with its values, because
            // updateChangedDataFromFields starts from an empty map and writes under a single key.
            const Value lineMap = changeMapOf(*line, appInstance);
            std::vector<std::pair<QString, Value>> subForms;
            if (line->childForms) {
                for (const auto &[subTitle, sub] : *line->childForms) {
                    if (!sub)
                        continue;
                    remember(touched, sub);
                    sub->formViewMode = FormViewMode::create;
                    Value list = Value::array();
                    // A sub-form without lines leaves its list empty, and shapeChildEntry then
                    // leaves the member out of an ordinary line. Otherwise the list holds at most
                    // one element: one record as an object, or several records as one nested
                    // array.
                    if (sub->formLines && !sub->formLines->empty()) {
                        const Value subMap = changeMapOf(*sub, appInstance);
                        for (auto it = subMap.begin(); it != subMap.end(); ++it)
                            list.push_back(it.value());
                    }
                    subForms.emplace_back(subFormKeyOf(subTitle), std::move(list));
                }
            }
            // The address is dropped here, since the values travel inside the parent's payload. A
            // line without values still takes part as an empty object, so that its sub-forms have
            // something to hang on.
            Value values = lineMap.empty() ? Value::object() : lineMap.begin().value();
            // A line that itself holds several items yields an array, which has no place for named
            // sub-forms.
            if (values.is_object()) {
                for (const auto &[key, list] : subForms)
                    values[toStd(key)] = list;
            }
            lineList.push_back(std::move(values));
        }
        childData[toStd(childKeyOf(title))] = std::move(lineList);
    }
    return childData;
}

// Removes one level of nesting: [[a, b]] becomes [a, b], while [a, b] stays as it is.
Value firstIfList(const Value &v) { return v.is_array() && !v.empty() && v.front().is_array() ? v.front() : v; }

// Turns the gathered lines of one child form into the member of the payload. There are two
// outcomes: a list found inside a line takes the member's place, or the lines themselves become
// the list.
void shapeChildEntry(Value &payload, const QString &childKey, const Value &lines)
{
    const std::string member = toStd(memberNameOf(childKey));
    std::optional<Value> placed;
    // Looks for a line that is only a wrapper. {"lots": [[{A}, {B}]]} has a single member that is
    // a list, so the member becomes [{A}, {B}]; a line that is itself a list of items is taken the
    // same way. When several lines match, the last one is used.
    for (const Value &element : lines) {
        if (element.is_object() && element.size() == 1 && element.begin().value().is_array())
            placed = firstIfList(element.begin().value());
        else if (element.is_array() && !element.empty())
            placed = firstIfList(element);
    }
    if (placed) {
        payload[member] = std::move(*placed);
        return;
    }
    Value objects = Value::array();
    // Reached when no line is a wrapper. A line {"Qty": 2, "lots": [{A}], "serials": []} goes out
    // as {"Qty": 2, "lots": {A}}; with two lots the stored value is [[{A}, {B}]], whose first
    // element is the list of both.
    for (const Value &element : lines) {
        if (!element.is_object()) {
            objects.push_back(element);
            continue;
        }
        Value copy = Value::object();
        for (auto it = element.begin(); it != element.end(); ++it) {
            if (!it.value().is_array()) {
                copy[it.key()] = it.value();
            } else if (!it.value().empty()) {
                // A sub-form of one record is that record; of several, the list of them.
                copy[it.key()] = it.value().front();
            }
            // A sub-form without records sends nothing.
        }
        objects.push_back(std::move(copy));
    }
    payload[member] = std::move(objects);
}

// Without a definition or its element names nothing matches, so no value from the record itself
// enters a single payload, only what the child forms give.
bool isElementName(const EntityDefinition *definition, const QString &key)
{
    if (!definition || !definition->elementNames)
        return false;
    for (const auto &name : *definition->elementNames) {
        if (name && *name == key)
            return true;
    }
    return false;
}

QString cleanUpRefusal(const QString &entityPath)
{
    if (entityPath == QLatin1String("MtlSerialNumbersInterfaceInvQveo"))
        return QStringLiteral("Nothing was sent for %1: the row has no serial number.").arg(entityPath);
    return QStringLiteral("Nothing was sent for %1: no data is left to post.").arg(entityPath);
}

// One save: the documents already sent (each is sent once, even when two lines share a sub-form)
// and what each send came to.
struct SaveRun {
    // The run is shared by the nested coroutines, so the instance stays alive as long as one of
    // them is suspended.
    std::shared_ptr<AppInstance> appInstance;
    // Compared by object identity, not by content: two documents with equal data are both sent.
    std::set<const FormHeader *> visited;
    // Kept in the order the documents finished, which settleOutcome relies on for the first
    // failure and the last message.
    std::vector<std::shared_ptr<FormHeader>> outcomes;
};

// A document whose status is neither saved nor failed leaves no trace, so it cannot influence the
// result of the run.
void note(SaveRun &run, const std::shared_ptr<FormHeader> &document)
{
    if (savedOrFailed(document->status))
        run.outcomes.push_back(document);
}

// Sends the change map now in changedData. Afterwards the address-keyed entry is gone whatever
// happened; the pending field changes stay when the send failed and go once it was saved.
QCoro::Task<void> sendDocument(std::shared_ptr<SaveRun> run, std::shared_ptr<FormHeader> document, Value pending)
{
    // The status is cleared so that one set by the sender can be told from one left by an earlier
    // save. If the sender sets none, the old status comes back and the document is not counted as
    // an outcome.
    const std::optional<FormHeaderStatus> before = document->status;
    document->status.reset();
    const FormHeaderRepositoryCloud sender(run->appInstance, document);
    (void)co_await sender.saveCloudEntityChangedData();
    if (!document->status) {
        document->status = before;
    } else {
        note(*run, document);
    }
    // With pending {"Qty": 5}, a failed send leaves {"Qty": 5} for the next try, and a successful
    // one starts from an empty map. The loop then carries over other entries that are not keyed by
    // an address; on the same key the pending value wins.
    Value kept = failed(document->status) ? std::move(pending) : Value::object();
    if (document->changedData && document->changedData->is_object()) {
        for (auto it = document->changedData->begin(); it != document->changedData->end(); ++it) {
            if (!QString::fromStdString(it.key()).startsWith(QLatin1String("http")) && !kept.contains(it.key()))
                kept[it.key()] = it.value();
        }
    }
    document->changedData = std::make_shared<Value>(std::move(kept));
}

QCoro::Task<void> saveFormHeaderRecursion(std::shared_ptr<SaveRun> run, std::shared_ptr<FormHeader> document)
{
    // Marking the document before anything is awaited also ends the walk if a document can be
    // reached from itself.
    if (!document || !run->visited.insert(document.get()).second)
        co_return;
    // The definition supplies the allowed operations and the form of the request, so without it
    // the branch ends here and its children are not visited.
    if (!document->entityDefinition) {
        reportOnDocument(*document, FormHeaderStatus::validationFailedForSave,
                         QStringLiteral("This record cannot be saved: it has no entity definition."));
        note(*run, document);
        co_return;
    }
    // An own reference, held across the awaits below, so that the single form flag is cleared on
    // the same definition it was read from.
    const std::shared_ptr<EntityDefinition> definition = document->entityDefinition;

    // A record added on the screen is new whatever mode its form was opened in; that is settled
    // before the allowed operations are checked.
    if (document->formViewMode == FormViewMode::update) {
        // Of a list of items only the first is looked at, besides the mark on formData itself.
        const Value *items = itemsOf(*document);
        if ((items && isMarkedNew(items->front())) || (document->formData && isMarkedNew(*document->formData)))
            document->formViewMode = FormViewMode::create;
    }
    // Read after the switch above, so a record marked as new is held against allowPost and not
    // against allowPatch.
    const bool create = document->formViewMode == FormViewMode::create;
    const bool update = document->formViewMode == FormViewMode::update;
    if ((create && definition->allowPost == 0) || (update && definition->allowPatch == 0)) {
        // Nothing is sent and nothing below it is visited. It only counts as a failure when there
        // was something to send.
        if (create || hasFieldEdits(*document)) {
            const QString entity = definition->entityPath.value_or(QStringLiteral("this entity"));
            reportOnDocument(*document, FormHeaderStatus::validationFailedForSave,
                             create ? QStringLiteral("This record was not saved: new records of %1 are not allowed.").arg(entity)
                                    : QStringLiteral("This record was not saved: changes to %1 are not allowed.").arg(entity));
            note(*run, document);
        }
        co_return;
    }

    // A new record always goes out together with its children in one request. This way never walks
    // the children afterwards, because their lines are already inside the payload.
    const bool singleForm = create || alwaysSingleForm(definition->entityPath) || definition->enableSingleFormSubmission == 1
                            || definition->singleFormSubmissionEnabled
                            || (document->menuPath && document->menuPath->enableSingleFormSubmission == 1);
    // Has to be taken before either builder runs, since both replace changedData.
    Value pending = pendingFieldChanges(*document);
    if (singleForm) {
        const SingleFormPayload payload = updateChangedDataFromFieldsForSingleForm(*document, run->appInstance.get());
        // The builder has already set the failed status and message; what is left is to put the
        // field changes back and count the outcome.
        if (payload.refused) {
            definition->singleFormSubmissionEnabled = false;
            document->changedData = std::make_shared<Value>(std::move(pending));
            note(*run, document);
            co_return;
        }
        co_await sendDocument(run, document, std::move(pending));
        // The flag covers one save only and is cleared on the refused way as well; otherwise later
        // saves through this definition would also go out as one request.
        definition->singleFormSubmissionEnabled = false;
        co_return;
    }

    updateChangedDataFromFields(*document, run->appInstance.get());
    // A record without changes is not sent, but its children and lines are still visited below, as
    // they may have changes of their own.
    if (document->changedData && !document->changedData->empty())
        co_await sendDocument(run, document, std::move(pending));
    else
        document->changedData = std::make_shared<Value>(std::move(pending));

    // The children are copied out first, so the loop holds its own references and does not depend
    // on the map staying unchanged while a save is suspended.
    std::vector<std::shared_ptr<FormHeader>> children;
    if (document->childForms) {
        for (const auto &[title, child] : *document->childForms)
            children.push_back(child);
    }
    for (const auto &child : children) {
        if (!child)
            continue;
        // A child without lines is saved as a document itself. A child with lines only groups
        // them: its lines are saved, and it is not sent.
        if (!child->formLines || child->formLines->empty()) {
            co_await saveFormHeaderRecursion(run, child);
            continue;
        }
        const FormHeader::Lines lines = child->allLines();
        for (const auto &line : lines) {
            if (!line)
                continue;
            // Where the child form has a sub-form under the same title, the line takes that one in
            // place of its own. Several lines may then point to one sub-form, which the visited
            // set lets through once.
            if (line->childForms && child->childForms) {
                for (const QString &title : line->childForms->keys()) {
                    if (auto shared = child->childForms->value(title))
                        line->childForms->insert(title, shared);
                }
            }
            co_await saveFormHeaderRecursion(run, line);
        }
    }
    // The document's own lines come after its child forms; a line already saved through a child is
    // skipped by the visited set.
    const FormHeader::Lines lines = document->allLines();
    for (const auto &line : lines)
        co_await saveFormHeaderRecursion(run, line);
}

// The start document tells how the whole save went: failed when any document failed.
void settleOutcome(FormHeader &start, const SaveRun &run)
{
    // Only the first failure is reported, although the documents after it were still sent: a
    // failure does not stop the walk or undo earlier saves.
    for (const auto &document : run.outcomes) {
        if (!failed(document->status))
            continue;
        if (document.get() != &start || !failed(start.status)) {
            start.status = document->status;
            start.statusMessage = document->statusMessage;
        }
        return;
    }
    // Covers a start document that had nothing to send while documents below it were saved: it
    // becomes updated with the last message. With no outcomes at all it keeps its status.
    if (!run.outcomes.empty() && !savedOrFailed(start.status)) {
        start.status = FormHeaderStatus::updated;
        start.statusMessage = run.outcomes.back()->statusMessage;
    }
}

} // namespace

// The address a document already carries goes before one built from its definition. The result is
// also the key in changedData, so both builders must get it from here to write to the same entry.
std::optional<QString> getSaveEntityPath(const AppInstance *appInstance, const FormHeader &document)
{
    if (document.fullEntityPath)
        return document.fullEntityPathText();
    if (document.entityPath && document.entityPath->startsWith(QLatin1String("http")))
        return document.entityPath;
    return net::getFullEntityUrl(appInstance, document.entityDefinition.get());
}

// Collects the values to send for one record. In create mode that is the filled part of the record
// with the edits on top; in other modes it is the edits alone. A null record gives no value, while
// a record without changes gives an empty object.
std::optional<Value> getChangedValueForUpdateChangedDataFromFields(FormHeader &document, Value *record,
                                                                   bool withFieldEdits)
{
    if (!record)
        return std::nullopt;
    Value result = Value::object();
    if (document.formViewMode == FormViewMode::create && record->is_object()) {
        const auto filled = [](const Value &v) { return !v.is_null() && StringExtension::isNotNull(value::toQString(v)); };
        const EntityDefinition *definition = document.entityDefinition.get();
        // Without field definitions there is nothing to filter by, so each filled member except
        // "links" is taken.
        if (!definition || !definition->formFields || definition->formFields->isEmpty()) {
            for (auto it = record->begin(); it != record->end(); ++it) {
                if (it.key() != "links" && filled(it.value()))
                    result[it.key()] = it.value();
            }
        } else {
            for (const auto &field : *definition->formFields) {
                if (!field || !field->name || *field->name == QLatin1String("links"))
                    continue;
                if (field->isNotPosted.value_or(false) || field->isIntransient.value_or(false))
                    continue;
                // Going by the defined fields also drops members of the record that have no field.
                const Value *v = value::find(*record, toStd(*field->name));
                if (v && filled(*v))
                    result[toStd(*field->name)] = *v;
            }
        }
    }
    if (withFieldEdits && document.formFields) {
        for (const auto &field : *document.formFields) {
            // The filled check is not applied to edits, so a field the user emptied is still sent
            // and can clear the stored value.
            if (!field || !document.fieldTexts->isChanged(*field) || !field->name || *field->name == QLatin1String("links"))
                continue;
            const std::string key = toStd(*field->name);
            // The text in the JSON type of the value it replaces: the record keeps that type for
            // every later save (a number read as a number is never sent as text).
            const Value *loaded = record->is_object() ? value::find(*record, key) : nullptr;
            const Value edited = loaded ? SavePayload::typedLike(*loaded, Value(toStd(document.fieldTexts->text(*field))))
                                        : Value(toStd(document.fieldTexts->text(*field)));
            result[key] = edited;
            // Later reads of the record, such as the single payload built from formData, see the
            // edit this way. A null record turns into an object on assignment; an array is left
            // alone, since a text key on it would throw.
            if (record->is_object() || record->is_null())
                (*record)[key] = edited;
        }
    }
    return result;
}

void updateChangedDataFromFields(FormHeader &document, const AppInstance *appInstance)
{
    // Has to be read before the next line replaces the map it comes from.
    const Value setAside = pendingFieldChanges(document);
    document.changedData = std::make_shared<Value>(Value::object());
    const std::optional<QString> address = getSaveEntityPath(appInstance, document);
    const std::string key = toStd(address.value_or(QString()));

    if (document.formData && itemsOf(document)) {
        Value &items = (*document.formData)["items"];
        if (items.size() >= 2) {
            // The document's own field controls stand for no item of several: each item's edits
            // travel with its line document.
            Value list = Value::array();
            // Each item keeps its place in the list, with {} for one that gives nothing. Outside
            // create mode all of them are {}, since edits are not read here, so three loaded items
            // add no entry and cause no request.
            bool anyChange = false;
            for (Value &item : items) {
                Value changes = getChangedValueForUpdateChangedDataFromFields(document, &item, false).value_or(Value::object());
                anyChange = anyChange || !changes.empty();
                list.push_back(std::move(changes));
            }
            if (anyChange)
                (*document.changedData)[key] = std::move(list);
        } else {
            Value changes = getChangedValueForUpdateChangedDataFromFields(document, &items[0], true).value_or(Value::object());
            if (!changes.empty())
                (*document.changedData)[key] = std::move(changes);
        }
        return;
    }
    // The edits are written back into formData, so it has to exist even for a document that never
    // loaded a record.
    if (!document.formData)
        document.formData = std::make_shared<Value>(Value::object());
    Value changes = getChangedValueForUpdateChangedDataFromFields(document, document.formData.get(), true).value_or(Value::object());
    // Recorded changes win over the values just read: with "Qty" 5 from a field and 7 recorded, 7
    // is sent.
    for (auto it = setAside.begin(); it != setAside.end(); ++it)
        changes[it.key()] = it.value();
    if (!changes.empty())
        (*document.changedData)[key] = std::move(changes);
}

SingleFormPayload updateChangedDataFromFieldsForSingleForm(FormHeader &document, const AppInstance *appInstance)
{
    // Runs first because it writes the field edits into formData, from which the payload below is
    // read.
    updateChangedDataFromFields(document, appInstance);
    const EntityDefinition *definition = document.entityDefinition.get();

    Value payload = Value::object();
    if (document.formData && document.formData->is_object()) {
        for (auto it = document.formData->begin(); it != document.formData->end(); ++it) {
            const Value &v = it.value();
            // Lists are not copied from the record; the payload gets its lists from the child
            // forms.
            if (v.is_null() || v.is_array())
                continue;
            const QString text = value::toQString(v);
            if (text.isEmpty() || text == QLatin1String("null"))
                continue;
            if (isElementName(definition, QString::fromStdString(it.key())))
                payload[it.key()] = v;
        }
    }

    if (document.childForms && !document.childForms->empty()) {
        std::vector<Touched> touched;
        const Value childData = childFormData(document, appInstance, touched);
        for (auto it = childData.begin(); it != childData.end(); ++it)
            shapeChildEntry(payload, QString::fromStdString(it.key()), it.value());
        // The child forms and lines were switched to create mode only to take their whole
        // records; they keep their own mode and pending changes, so a later save never posts a
        // loaded line as a new one.
        for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
            // Restoring runs backwards for documents remembered twice, such as a sub-form shared
            // by two lines. Its second entry already says create, its first still says update; the
            // first is put back last, so update remains.
            it->document->formViewMode = it->mode;
            it->document->changedData = it->changedData;
        }
    }

    const QString ownPath = definition && definition->entityPath ? *definition->entityPath : QString();
    const SavePayloadOverride *payloadOverride = SavePayloadOverrides::get();
    if (payloadOverride && payloadOverride->cleans(ownPath)) {
        // No value and an empty object mean the same: the clean-up left nothing to send, and the
        // save is refused.
        const std::optional<Value> cleaned = payloadOverride->overrideDataMap(std::move(payload), ownPath);
        payload = cleaned.value_or(Value::object());
        if (payload.empty()) {
            // Empties the map filled at the start of this method, so the values the clean-up
            // removed cannot go out by that way. The caller puts the pending changes back.
            document.changedData = std::make_shared<Value>(Value::object());
            reportOnDocument(document, FormHeaderStatus::validationFailedForSave, cleanUpRefusal(ownPath));
            return {true};
        }
    }
    if (!payload.empty()) {
        // The same key that updateChangedDataFromFields used, so the payload replaces the plain
        // change map. If the payload is empty, that plain map stays and is what gets sent.
        const std::optional<QString> address = getSaveEntityPath(appInstance, document);
        (*document.changedData)[toStd(address.value_or(QString()))] = std::move(payload);
    }
    return {};
}

QCoro::Task<std::shared_ptr<FormHeader>> saveCloudEntityDetails(std::shared_ptr<FormHeader> formHeader,
                                                                 std::shared_ptr<AppInstance> appInstance)
{
    // Thrown inside the coroutine, so the caller meets the exception when it awaits the task.
    if (!formHeader)
        throw std::invalid_argument("no document to save");
    qCDebug(lcCloudSave) << "in saveCloudEntityDetails 0" << formHeader->entityPath.value_or(QString());
    auto run = std::make_shared<SaveRun>();
    run->appInstance = std::move(appInstance);
    // Failed sends are recorded on the documents, so the caller reads the result from the status
    // of the returned document, which is the one passed in.
    co_await saveFormHeaderRecursion(run, formHeader);
    settleOutcome(*formHeader, *run);
    co_return formHeader;
}

} // namespace CloudSaveRoad
