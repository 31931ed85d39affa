/*
 * Finds a record's child documents in memory, turns their data into rows and line documents, and
 * carries out the actions of a row's menu. findChild picks the document, and buildChildLines gives
 * it lines whose data pointers lead into the child's own JSON, which is why letGoOfRows exists to
 * detach them. runChildAction puts the tab into its loading state, changes the child's items or
 * waits for a delete or a definition update, and then has the lines shown again. New rows come
 * from newChildLine, whose generated id is also stored on the child.
 */
#include "core/form/child_form_entries.h"

#include "core/connectors/http_error.h"
#include "core/document/form_header.h"
#include "core/form/form_header_service.h"
#include "core/form/line_actions.h"
#include "core/form/menu_path_forms.h"
#include "core/form/show_form_cubit.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/net/rest_messages.h"
#include "core/net/row_address.h"
#include "core/session/session_state.h"
#include "core/shell/delete_outcome.h"
#include "core/shell/dialog_service.h"

namespace {

// An empty map or list counts as no data, just like null, so findChild answers null for such a
// child.
bool childHasData(const std::shared_ptr<FormHeader> &child)
{
    return child && child->formData && !child->formData->is_null() && !child->formData->empty();
}

// Counts top-level keys, not rows: {"items": [...]} gives 1 however long the list is. Data that is
// not a map gives 0.
std::size_t childDataSize(const std::shared_ptr<FormHeader> &child)
{
    return child && child->formData && child->formData->is_object() ? child->formData->size() : 0;
}

std::optional<QString> newIdOf(const FormHeader &header)
{
    if (!header.formData)
        return std::nullopt;
    const Value *id = value::find(*header.formData, "qvNewElementId");
    return id ? value::toOptionalQString(*id) : std::nullopt;
}

// Deletes a child row at its own link through the form service: the row becomes a document of
// the child's kind holding the row's values, so the entity tag the row was read with is sent.
QCoro::Task<DeleteReport> deleteRowAt(std::shared_ptr<AppInstance> instance, std::shared_ptr<EntityDefinition> definition,
                                      Value row, net::RequestAddress address, std::weak_ptr<FormHeader> child)
{
    DeleteReport report;
    try {
        auto deleting = LineActions::deleteAtOwnAddress(instance, definition, row, address);
        // The child may be destroyed while this waits. It is held weakly, so a delete that
        // finishes later still gives its report. If the await throws, forgetLine is skipped and
        // the row stays in the child.
        const QString body = co_await std::move(deleting);
        // A row the server deleted leaves the child, so the lines shown again no longer hold it.
        if (const std::shared_ptr<FormHeader> owner = child.lock())
            LineActions::forgetLine(*owner, row);
        report.heading = QStringLiteral("Delete request is complete.");
        // An empty answer (204) has no message to show.
        if (!body.isEmpty())
            report.serverMessage = body;
    } catch (const OutcomeUnknownError &) {
        report.heading = DeleteOutcomeTexts::kUnknownHeading;
        report.serverMessage = DeleteOutcomeTexts::kUnknownMessage;
    } catch (const DeleteRefused &refused) {
        report.heading = QStringLiteral("Delete failed: ") + RestMessages::findStatusMeaning(refused.status()).title;
        report.serverMessage = refused.body();
    } catch (const NotImplementedError &e) {
        // Refused by the connector before anything was sent: the server said nothing.
        report.heading = QStringLiteral("Delete failed: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        report.heading = QStringLiteral("Delete failed");
        report.serverMessage = QString::fromUtf8(e.what());
    }
    co_return report;
}

// Both the id inside the data and the newElementId member must agree. Two documents without an id
// in their data never match, so a missing id is not taken for equality.
bool sameNewElement(const FormHeader &a, const FormHeader &b)
{
    const std::optional<QString> idA = newIdOf(a);
    const std::optional<QString> idB = newIdOf(b);
    return idA && idB && *idA == *idB && a.newElementId == b.newElementId;
}

} // namespace

namespace ChildFormEntries {

// Searches from the nearest document outwards, keeping the best find so far in candidate. The data
// check comes last, so a candidate without data gives null.
std::shared_ptr<FormHeader> findChild(const FormHeader &record, const FormHeader *topLevel, const QString &address)
{
    std::shared_ptr<FormHeader> candidate;
    bool goOn = true;
    if (record.childForms && record.childForms->contains(address)) {
        const std::shared_ptr<FormHeader> own = record.childForms->value(address);
        if (record.formViewMode == FormViewMode::create) {
            if (own && sameNewElement(*own, record)) {
                candidate = own;
                // A child with fewer than two keys, such as {"items": [...]} alone, is only a
                // fallback: the search goes on, and a later match replaces it.
                goOn = childDataSize(candidate) < 2;
            }
        } else {
            candidate = own;
            goOn = childDataSize(candidate) < 2;
        }
    }
    if (goOn) {
        // The top-level document is asked only when the record has no lines. The loop has no
        // break, so the last line that holds the address wins.
        if (record.formLines && !record.formLines->empty()) {
            for (const auto &line : *record.formLines)
                if (line && line->childForms && line->childForms->contains(address))
                    candidate = line->childForms->value(address);
        } else if (topLevel && topLevel->childForms && topLevel->childForms->contains(address)) {
            const std::shared_ptr<FormHeader> top = topLevel->childForms->value(address);
            if (top) {
                // The ids are compared only when both documents carry one. If either lacks it, the
                // top-level child is accepted without a match.
                const bool checkable = newIdOf(*top) && newIdOf(record);
                if (!checkable || sameNewElement(*top, record))
                    candidate = top;
            }
        }
    }
    return childHasData(candidate) ? candidate : nullptr;
}

// The rows are copies, so changing them leaves the child as it is; lines that write through come
// from buildChildLines. When "items" is present but is not a list, the whole data map is the one
// row.
Value childRows(const FormHeader &child)
{
    Value rows = Value::array();
    if (!child.formData)
        return rows;
    const Value *items = value::find(*child.formData, "items");
    if (items && items->is_array()) {
        for (const Value &row : *items)
            if (row.is_object())
                rows.push_back(row);
    } else if (child.formData->is_object()) {
        rows.push_back(*child.formData);
    }
    return rows;
}

void buildChildLines(FormHeader &child)
{
    // Lines from an earlier build may still be held elsewhere. They get their own copies while
    // formLines still lists them, because once the list is replaced they could no longer be found
    // here.
    letGoOfRows(child);
    child.formLines = std::make_shared<FormHeader::Lines>();
    if (!child.formData)
        return;
    const auto addLine = [&child](std::shared_ptr<Value> row) {
        std::shared_ptr<FormHeader> line = child.entityDefinition ? FormHeader::withEntityDefinition(child.entityDefinition, row)
                                                                  : FormHeader::withData(row);
        line->parentFormCopy = child.parentFormCopy;
        if (const Value *links = value::find(*row, "links"); links && links->is_array())
            for (const Value &link : *links) {
                const Value *rel = value::find(link, "rel");
                const Value *href = value::find(link, "href");
                if (rel && href && value::toQString(*rel) == QLatin1String("self")) {
                    const std::optional<net::RequestAddress> own =
                        RowAddress::ownSelfAddress(child.entityDefinition.get(), value::toQString(*href));
                    // When ownSelfAddress gives no address, the path is cleared rather than set to
                    // the raw link. With several "self" links, the last one decides.
                    line->fullEntityPath = own ? std::optional(own->held()) : std::nullopt;
                }
            }
        child.formLines->push_back(std::move(line));
    };
    Value &data = *child.formData;
    if (Value *items = data.is_object() && data.contains("items") ? &data["items"] : nullptr; items && items->is_array()) {
        // Each line holds its row inside the child's data; the child's data lives as long as a line does.
        for (Value &row : *items)
            if (row.is_object())
                addLine(std::shared_ptr<Value>(child.formData, &row));
    } else if (data.is_object()) {
        // Without an "items" list the line shares the child's data pointer itself, so the line and
        // the child edit the same map.
        addLine(child.formData);
    }
}

void letGoOfRows(FormHeader &document)
{
    if (!document.formLines || !document.formData)
        return;
    // Compares ownership, not addresses. A line's pointer to row 2 differs from formData's
    // pointer, yet both share one control block, and then neither orders before the other. A plain
    // == would miss each line made from an "items" list.
    const auto sharesData = [&document](const std::shared_ptr<Value> &data) {
        return data && !data.owner_before(document.formData) && !document.formData.owner_before(data);
    };
    for (const std::shared_ptr<FormHeader> &line : *document.formLines)
        if (line && sharesData(line->formData))
            line->formData = std::make_shared<Value>(*line->formData);
}

QString rowLabel(const Value &row)
{
    if (!row.is_object())
        return {};
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString key = fromStd(it.key());
        if (key.startsWith(QLatin1String("__metadata")) || key.startsWith(QLatin1String("_to")))
            continue;
        // Returning inside the loop makes the first qualifying key the whole label. First means
        // first in the map's own iteration order.
        return foundation::getCapitalWords(key).trimmed() + QStringLiteral(" - ") + value::toQString(it.value())
            + QLatin1Char(' ');
    }
    return {};
}

// A name without "_" is used whole, while "to_OrderItems" passes only "OrderItems" on to be split
// into words.
QString entryTitle(const QString &linkName)
{
    return StringExtension::camelToCapitalize(linkName.section(QLatin1Char('_'), -1));
}

// The loop runs to the end, so a later match replaces an earlier one. A null record is answered as
// null.
std::shared_ptr<FormHeader> dialogForm(const std::shared_ptr<FormHeader> &record, const QString &linkName)
{
    std::shared_ptr<FormHeader> shown = record;
    if (record && record->childForms)
        for (const auto &[key, child] : *record->childForms)
            if (child && child->entityDefinition && child->entityDefinition->menuPathCode == linkName)
                shown = child;
    return shown;
}

Value newChildLine(const ChildActionRequest &request)
{
    Value line = Value::object();
    const FormHeader *child = request.childFormHeader.get();
    const EntityDefinition *definition = child ? child->entityDefinition.get() : nullptr;
    // Foreign keys are read from the child's parent copy when that holds data, else from the
    // top-level document. The source may be null when neither is there, and it is handed on as
    // such.
    const FormHeader *source = child && child->parentFormCopy && child->parentFormCopy->formData
            && !child->parentFormCopy->formData->empty()
        ? child->parentFormCopy.get()
        : request.topLevelFormHeader.get();
    const bool duplicate = request.action == FormAction::duplicate;
    if (definition) {
        const auto keyOfParent = [source](const MenuFormField &field) {
            return LineActions::foreignKeyValueForAll(field.name.value_or(QString()), source);
        };
        line = LineActions::rowValuesFromDefinition(*definition, request.lineData, duplicate, keyOfParent,
                                                    request.childFormHeader, request.topLevelFormHeader);
    }
    // These four entries are written after the definition's values, so they replace values of the
    // same names, including those copied from a duplicated row. Without a definition they are the
    // whole line.
    line["name"] = "NewElement";
    line["label"] = "NewElementLabel";
    line["qvIsNewElement"] = true;
    // The id is stored as text, the form in which runChildAction copies it to the child's
    // newElementId.
    line["qvNewElementId"] = toStd(QString::number(SessionState::getNextUniqueId()));
    return line;
}

// The request is taken by value because it must live in the coroutine's frame across the awaits
// below; a reference could outlast the caller's object.
QCoro::Task<void> runChildAction(ChildActionRequest request)
{
    ShowFormCubit *found = LineActions::tabCubitOf(request.context);
    // The tab can be closed while a dialog or request is awaited. The QPointer then turns null,
    // where the raw pointer would dangle.
    QPointer<ShowFormCubit> cubit(found);
    if (cubit)
        cubit->emitShowFormLoading();
    const std::shared_ptr<FormHeader> child = request.childFormHeader;
    // The cases leave by break, not by co_return, so that even a refused action reaches
    // showLinesAgain and the tab does not stay in its loading state.
    switch (request.action) {
    case FormAction::add:
    case FormAction::duplicate: {
        if (!child) {
            LineActions::notice(request.context, QStringLiteral("A line cannot be added here: the child form is missing."), LineActions::kNoticeRed);
            break;
        }
        Value line = newChildLine(request);
        // The id has to be read before the line is moved into the list below.
        child->newElementId = value::toQString(line["qvNewElementId"]);
        Value &items = LineActions::tabItems(*child);
        if (request.action == FormAction::add) {
            child->formData->erase("error");
            // Removes at most one row that consists of nothing but "error", searching from the
            // end, so [{"error": "x"}] becomes empty before the new row goes in. The test i-- > 0
            // lets the unsigned index stop after 0 and skips an empty list.
            for (std::size_t i = items.size(); i-- > 0;)
                if (items[i].is_object() && items[i].size() == 1 && items[i].contains("error")) {
                    items.erase(i);
                    break;
                }
        }
        items.push_back(std::move(line));
        break;
    }
    case FormAction::delete_: {
        const bool entityDefinitionTab = LineActions::isEntityDefinitionTab(request.formTabTitle, request.formHeader.get());
        // Fields of an entity definition can be deleted whatever the menu path says; other rows
        // need allowDelete to be 1. A delete that is not allowed ends without a notice.
        const bool allowed = (request.menuPath && request.menuPath->allowDelete == 1) || entityDefinitionTab;
        if (!allowed || !child)
            break;
        if (entityDefinitionTab) {
            // The line is a field of a definition kept on the device: it goes from the stored
            // definition at once, as a field removed in the configuration, with no dialog.
            auto task = MenuPathForms::deleteFieldsFromEntityDefinition(request.lineData);
            const bool deleted = co_await std::move(task);
            LineActions::noticeDone(request.context, deleted, QStringLiteral("Delete failed: the field was not removed."));
            break;
        }
        std::shared_ptr<AppInstance> instance = request.appInstance;
        if (!instance && child->entityDefinition)
            instance = SessionState::getAppInstance(child->entityDefinition->entityType);
        // The address is settled before the dialog opens, so a row without one is refused with a
        // notice and the user is not asked to confirm.
        const std::optional<net::RequestAddress> address = LineActions::deleteAddressOf(request.lineData, *child, instance.get());
        if (!address) {
            LineActions::notice(request.context, LineActions::refusedWithoutAddress(request.lineData, *child), LineActions::kNoticeRed);
            break;
        }
        ConfirmedDelete deletion;
        // The lambda is not a coroutine itself: it passes its captures by value to deleteRowAt,
        // whose frame keeps its own copies even if the lambda is destroyed while the delete runs.
        // Without an instance, the dialog receives an empty function.
        if (instance)
            deletion = [instance, definition = child->entityDefinition, row = request.lineData, link = *address,
                        owner = std::weak_ptr<FormHeader>(child)] { return deleteRowAt(instance, definition, row, link, owner); };
        auto task = DialogServices::dialogs().showDelete(request.context, std::move(deletion));
        co_await std::move(task);
        break;
    }
    case FormAction::updateEntity:
        if (child && child->entityDefinition) {
            auto task = LineActions::updateEntityDefinitionTold(request.context, child);
            co_await std::move(task);
        }
        break;
    default:
        break;
    }
    // The tab was put into its loading state: it always shows its lines again afterwards.
    LineActions::showLinesAgain(cubit);
}

} // namespace ChildFormEntries
