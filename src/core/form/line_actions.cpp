/*
 * Changes one line of a tab and keeps the two places a line lives in step: its map in the "items"
 * of the tab's form data and its document in formLines. Control enters through runLineAction,
 * which picks the branch for the requested action and afterwards redraws the tab through the
 * nearest display controller. Add and duplicate work out the new values first, then append them to
 * the items and turn the selected line's document into the new line's. A delete asks the user,
 * settles on an address before anything is sent, and takes the line out of the tab after it
 * succeeded. The marker entries written by newLineValues are what later tell a delete that the
 * line has no stored record. The waiting steps are coroutines that hold their own copy of the
 * request, so the caller's request need not outlive them.
 */
#include "core/form/line_actions.h"

#include "core/form/form_header_service.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/foundation/back_end_profile.h"
#include "core/record/local_table_store.h"
#include "core/form/child_form_entries.h"
#include "core/form/form_header_service.h"
#include "core/form/menu_path_integrator.h"
#include "core/form/show_form_cubit.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/net/entity_address.h"
#include "core/net/delete_address.h"
#include "core/net/row_address.h"
#include "core/rules/formula_field.h"
#include "core/rules/js_service.h"
#include "core/session/session_state.h"
#include "core/shell/delete_outcome.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"

#include <QCoro/QCoroTimer>
#include <QColor>
#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcLineActions, "pontum.form.lineactions")

namespace {


// A JSON null is ruled out before the conversion to text, so the text test sees real values.
bool lineValueIsSet(const Value &v)
{
    return !v.is_null() && StringExtension::isNotNull(value::toQString(v));
}

// Reads the marker that newLineValues sets. Only a boolean true counts: a missing entry, the text
// "true" or the number 1 all mean a stored line. The type test must come before get<bool>(), which
// throws on another type.
bool lineIsNewElement(const Value &line)
{
    const Value *flag = value::find(line, "qvIsNewElement");
    return flag && flag->is_boolean() && flag->get<bool>();
}

// Looks for the menu path that sits under the form's path code and has the tab's entity path as
// its URL. Without the form's path code or the tab's entity path there is nothing to match on, and
// the caller then leaves the line's present menu path in place.
std::optional<MenuPath> newLineMenuPath(const FormHeader &tab, const MenuPath *formMenuPath, const AppInstance *instance)
{
    if (!formMenuPath || !formMenuPath->pathCode || !tab.entityDefinition || !tab.entityDefinition->entityPath)
        return std::nullopt;
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    // The first condition keeps out rows whose URL equals their parent's, so an entry that points
    // back at its parent's own path is not taken for the line's.
    MenuPathQuery query{Condition::differsFrom(Column::pathUrl, Column::parentPathUrl),
                        Condition::equals(Column::parentPathCode, toStd(*formMenuPath->pathCode)),
                        Condition::equals(Column::pathUrl, toStd(*tab.entityDefinition->entityPath))};
    // Without an application code the search is not narrowed to one application, and a match from
    // another one can be taken.
    if (instance && instance->applicationCode)
        query.where(Condition::equals(Column::applicationCode, toStd(*instance->applicationCode)));
    std::vector<MenuPath> rows = MenuPathRepository::find(query);
    if (rows.empty())
        return std::nullopt;
    // When several rows match, the first one the repository returns wins.
    return std::move(rows.front());
}

// Makes one "child" link for each child menu path that has both a code and a URL. The result is an
// empty array when there is no definition or no such child, and addOrDuplicateLine then leaves
// "links" as newLineValues made it.
Value newLineChildLinks(const FormHeader &tab)
{
    Value links = Value::array();
    const EntityDefinition *definition = tab.entityDefinition.get();
    if (!definition)
        return links;
    const QString path = definition->entityPath.value_or(QString());
    // Children are looked up by the path up to the first bracket: "Orders(7)" gives "Orders", and
    // a path without a bracket stays whole.
    const QString bare = path.section(QLatin1Char('('), 0, 0);
    const std::vector<MenuPath> children = MenuPathRepository::find(MenuPathQuery::childrenOfParentCodes(
        definition->menuPathCode ? Value(toStd(*definition->menuPathCode)) : Value(), toStd(bare)));
    for (const MenuPath &child : children) {
        // A child without a path code has no name to be found by: it gets no link.
        if (!child.pathCode || !child.pathUrl)
            continue;
        QString href = *child.pathUrl;
        // A URL that still holds a "{{" placeholder gets a fresh id at its end, so that the same
        // child of two new lines does not share one address. With the id 12, "Lines{{key}}"
        // becomes "Lines{{key}}_QVUK_12".
        if (href.contains(QStringLiteral("{{")))
            href += QStringLiteral("_QVUK_") + QString::number(SessionState::getNextUniqueId());
        links.push_back(Value{{"href", toStd(href)}, {"kind", "collection"}, {"name", toStd(*child.pathCode)}, {"rel", "child"}});
    }
    return links;
}

// Adds the new line in memory and sends nothing. The selected line's document is reused: after
// this call request.lineHeader stands for the new line, with its form data, its view mode and,
// where one was found, its menu path replaced.
void addOrDuplicateLine(const LineActionRequest &request)
{
    FormHeader *tab = request.tabHeader.get();
    // Checked before anything is touched, so a refusal leaves the tab and the line as they were.
    // The later steps dereference the tab, the line and the line map without testing them again.
    const bool complete = tab && request.lineHeader && request.lineMap && tab->entityDefinition
        && StringExtension::isNotNull(tab->entityDefinition->entityPath.value_or(QString()));
    if (!complete) {
        LineActions::notice(request.context, QStringLiteral("A line cannot be added here: the line or its entity is missing."),
                   LineActions::kNoticeRed);
        return;
    }
    // Worked out before tabItems rearranges the tab's form data, so the values are read from the
    // state the user saw.
    Value values = LineActions::newLineValues(*request.lineHeader, *request.lineMap, request.action,
                                              request.topLevelFormHeader);
    Value &items = LineActions::tabItems(*tab);
    tab->formData->erase("error");
    tab->newElementId = value::toQString(values["qvNewElementId"]);
    std::optional<MenuPath> ownPath = newLineMenuPath(*tab, request.menuPath.get(), request.instance.get());
    if (ownPath)
        request.lineHeader->menuPath = std::make_shared<MenuPath>(std::move(*ownPath));
    Value links = newLineChildLinks(*tab);
    if (!links.empty())
        values["links"] = std::move(links);
    items.push_back(values);
    tab->formData->erase("error");
    // The document gets its own copy of the values. From here the map in the items and the
    // document's form data are separate, and a change to one does not show in the other.
    request.lineHeader->formData = std::make_shared<Value>(values);
    request.lineHeader->formViewMode = FormViewMode::create;
    // Runs after the form data and the create mode are set, so the scripts are given the document
    // as a new line.
    JsService::runJavaScripts(request.lineHeader);
    const EntityDefinition *lineDefinition = request.lineHeader->entityDefinition.get();
    // The tab's definition takes over the line's fields when the two are different definition
    // objects. The comparison is of pointers, not of content, and an empty field list never
    // replaces the tab's.
    if (lineDefinition && lineDefinition->formFields && !lineDefinition->formFields->empty()
        && tab->entityDefinition != request.lineHeader->entityDefinition)
        tab->entityDefinition->formFields = lineDefinition->formFields;
}

// The request is taken by value because the coroutine is suspended while the dialog is open, and a
// reference could dangle by the time it resumes. A refusal needs no handling here:
// confirmedOrCancelled has already told it.
QCoro::Task<void> updateLineEntity(LineActionRequest request)
{
    auto asking = LineActions::confirmedOrCancelled(request.context, FormAction::updateEntity,
                                                    QStringLiteral("Do you really want update the entity details"));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed)
        co_return;
    auto updating = LineActions::updateEntityDefinitionTold(request.context, request.lineHeader);
    co_await std::move(updating);
}

// Shared by the grey notice and by the message deleteLine returns, so the two read the same.
QString cancelledText(FormAction action)
{
    return toFullText(action) + QStringLiteral(" action is cancelled");
}

} // namespace

namespace LineActions {

void notice(QObject *context, const QString &text, const QColor &color)
{
    if (ShellNotices *notices = ShellServices::notices())
        notices->showSheet(context, SheetRequest{.text = text, .color = color});
}

// Any answer other than Yes counts as a refusal. The context is a QPointer because its object may
// be destroyed while the dialog is open; the notice is then handed a null context.
QCoro::Task<bool> confirmedOrCancelled(QPointer<QObject> context, FormAction action, QString question)
{
    auto asking = DialogServices::dialogs().confirmAction(context, QStringLiteral("Confirm Action"), std::move(question));
    const UserAction answer = co_await std::move(asking);
    if (answer == UserAction::Yes)
        co_return true;
    notice(context, cancelledText(action), kNoticeGrey);
    co_return false;
}

void noticeDone(QObject *context, bool done, const QString &failure)
{
    if (done)
        notice(context, QStringLiteral("Action is successfully competed"), kNoticeGreen);
    else
        notice(context, failure, kNoticeRed);
}

// Nothing is caught here. An exception from the update passes on through updateLineEntity and
// runLineAction, and the redraw at the end is then skipped.
QCoro::Task<void> updateEntityDefinitionTold(QPointer<QObject> context, std::shared_ptr<FormHeader> document)
{
    auto updating = MenuPathIntegrator::updateEntityDefinition(std::move(document));
    const bool updated = co_await std::move(updating);
    noticeDone(context, updated,
               QStringLiteral("The entity definition was not updated: the line holds no values or has no menu path."));
}

// The items and the document list are searched separately, since either may be missing or lack the
// line. At most one entry leaves each list, so a second line with equal values stays.
void forgetLine(FormHeader &tab, const Value &lineMap, std::optional<int> index, const std::shared_ptr<FormHeader> &line)
{
    ChildFormEntries::letGoOfRows(tab); // a row leaves the list: lines holding rows of it keep copies
    if (tab.formData && tab.formData->is_object() && tab.formData->contains("items")) {
        Value &items = (*tab.formData)["items"];
        if (items.is_array()) {
            std::optional<std::size_t> at;
            // The index is used only if the map standing there still equals the line's, as rows
            // may have moved since it was taken. It also settles which of several equal rows is
            // meant: with equal maps at 1 and 3 and the index 3, the one at 3 goes.
            if (index && *index >= 0 && std::size_t(*index) < items.size() && items[std::size_t(*index)] == lineMap)
                at = std::size_t(*index);
            // Without a usable index the first equal map is taken; setting `at` ends the loop.
            for (std::size_t i = 0; !at && i < items.size(); ++i)
                if (items[i] == lineMap)
                    at = i;
            if (at)
                items.erase(*at);
        }
    }
    if (tab.formLines) {
        auto &lines = *tab.formLines;
        // A null line is not looked for: a long tab's lines nobody looked at are null entries too.
        auto it = line ? std::find(lines.begin(), lines.end(), line) : lines.end();
        // Here the position alone decides, without comparing values, because the entry may be a
        // null one with nothing to compare. The bounds are tested first, so an index past the end
        // removes nothing.
        if (it == lines.end() && index && *index >= 0 && std::size_t(*index) < lines.size())
            it = lines.begin() + *index;
        // Values are compared only when the caller gave neither a document nor an index.
        if (it == lines.end() && !line && !index)
            it = std::find_if(lines.begin(), lines.end(), [&lineMap](const std::shared_ptr<FormHeader> &held) {
                return held && held->formData && *held->formData == lineMap;
            });
        if (it != lines.end())
            lines.erase(it);
    }
}

Value &tabItems(FormHeader &tab)
{
    // The caller changes the rows' list: lines holding rows of it keep copies instead.
    ChildFormEntries::letGoOfRows(tab);
    // Form data of another type, such as an array or null, is replaced by a new object. Whoever
    // shares the old pointer keeps the old value.
    if (!tab.formData || !tab.formData->is_object())
        tab.formData = std::make_shared<Value>(Value::object());
    // A tab of a new record holds its one blank record itself, not in a list: that record is the
    // first line, and a line added after it the second (it was dropped, and its typed values
    // merged into the new line).
    if (!tab.formData->empty() && !tab.formData->contains("items"))
        *tab.formData = Value{{"items", Value::array({*tab.formData})}};
    // The subscript makes a null entry when "items" is missing, and the next test turns that, or
    // anything else that is not an array, into an empty list. A blank record {"qty": 3} has by now
    // become {"items": [{"qty": 3}]}. The returned reference points into the tab's form data and
    // must not be used once that is replaced.
    Value &items = (*tab.formData)["items"];
    if (!items.is_array())
        items = Value::array();
    return items;
}

void showLinesAgain(ShowFormCubit *cubit)
{
    if (!cubit)
        return;
    // The line has already been changed when this runs, so a failing redraw is not allowed to turn
    // a finished action into a failed one.
    try {
        cubit->emitShowFormLoaded(cubit->getFormWidget());
    } catch (const std::exception &e) {
        qCWarning(lcLineActions) << "line action redraw failed:" << e.what();
    }
}

// Starts at the context itself and climbs through its parents, looking at direct children only. A
// deeper search would also find controllers of nested or neighbouring tabs.
ShowFormCubit *tabCubitOf(QObject *context)
{
    for (QObject *o = context; o; o = o->parent())
        if (auto *cubit = o->findChild<ShowFormCubit *>(QString(), Qt::FindDirectChildrenOnly))
            return cubit;
    return nullptr;
}

std::optional<Value> foreignKeyValueForAll(const QString &name, const FormHeader *source)
{
    if (!source)
        return std::nullopt;
    std::optional<Value> found;
    // The loop does not stop at a match: when several fields share the name, the last one with a
    // text wins. Fields with an empty text are passed over, so the changed and stored values still
    // get their turn.
    if (source->formFields)
        for (const auto &field : *source->formFields)
            if (field && field->name == name && !source->fieldTexts->text(*field).isEmpty())
                found = Value(toStd(source->fieldTexts->text(*field)));
    if (found)
        return found;
    const std::string key = toStd(name);
    // Changed values come before stored ones, so an edit not yet saved reaches the new line. An
    // unset change does not hide the stored value.
    if (source->changedData)
        if (const Value *v = value::find(*source->changedData, key); v && lineValueIsSet(*v))
            return *v;
    if (source->formData) {
        if (const Value *v = value::find(*source->formData, key); v && lineValueIsSet(*v))
            return *v;
        // The first line's value is returned without the test for being set, so the answer can
        // hold a null. foreignKeyValue makes that test for the field's own name and its parent's.
        if (const Value *items = value::find(*source->formData, "items"); items && items->is_array() && !items->empty())
            if (const Value *v = value::find(items->front(), key))
                return *v;
    }
    return std::nullopt;
}

// The order of the branches is the rule. A field marked as not copied is blanked before its
// formula is looked at. For a row with qty 5 and a foreign key orderId 7, a duplicate keeps both,
// while an add gives qty "" and keeps orderId 7. Entries of the row that no field names are left
// out of the result.
Value rowValuesFromDefinition(const EntityDefinition &definition, const Value &lineMap, bool duplicate,
                              const std::function<std::optional<Value>(const MenuFormField &)> &foreignKeyOf,
                              const std::shared_ptr<FormHeader> &formulaDocument,
                              const std::shared_ptr<FormHeader> &topLevelFormHeader)
{
    Value out = Value::object();
    if (!definition.formFields)
        return out;
    for (const auto &field : *definition.formFields) {
        if (!field || !field->name)
            continue;
        const std::string key = toStd(*field->name);
        const bool foreignKey = field->isForeignKey == true;
        // A failed lookup gives empty text rather than null, the same as an ordinary empty field.
        const auto lookedUp = [&]() -> Value {
            const std::optional<Value> v = foreignKeyOf(*field);
            return v ? *v : Value("");
        };
        const Value *held = value::find(lineMap, key);
        if (!held) {
            // A foreign key the row lacks is looked up even if the field is marked as not copied,
            // because that mark is tested further down.
            out[key] = foreignKey ? lookedUp() : Value("");
        } else if (field->isNotCopied == true || (!duplicate && !foreignKey)) {
            out[key] = "";
        } else if (field->fieldFormula && !field->fieldFormula->trimmed().isEmpty()) {
            // An ordinary field gets here on a duplicate only, a foreign key on an add too; both
            // are evaluated as onDuplicate.
            FormulaField formula;
            formula.formField = field;
            formula.fieldFormula = field->fieldFormula;
            const std::optional<QString> computed =
                formula.getValueFromFieldFormula(FormAction::onDuplicate, formulaDocument, topLevelFormHeader);
            // A formula without a result leaves null, which sets it apart from the empty text of a
            // blanked field.
            out[key] = computed ? Value(toStd(*computed)) : Value();
        } else if (!foreignKey || lineValueIsSet(*held)) {
            out[key] = *held;
        } else {
            out[key] = lookedUp();
        }
    }
    return out;
}

// The first two names must give a set value, or the search moves on. What the source field's name
// gives is the last resort and is returned untested.
std::optional<Value> foreignKeyValue(const MenuFormField &field, const FormHeader *source)
{
    const auto tryName = [source](const std::optional<QString> &name) -> std::optional<Value> {
        return name ? foreignKeyValueForAll(*name, source) : std::nullopt;
    };
    if (auto v = tryName(field.name); v && lineValueIsSet(*v))
        return v;
    // The search ends here for a field without a parent field name: its source field name is not
    // consulted.
    if (!field.parentFieldName)
        return std::nullopt;
    if (auto v = tryName(field.parentFieldName); v && lineValueIsSet(*v))
        return v;
    if (field.sourceFieldName)
        return tryName(field.sourceFieldName);
    return std::nullopt;
}

// With a field list the definition decides what the new line holds; with none, or an empty one,
// the entries of the selected row do. A row that is not an object then adds nothing, and the
// result holds just the marker entries.
Value newLineValues(const FormHeader &lineHeader, const Value &lineMap, FormAction action,
                    const std::shared_ptr<FormHeader> &topLevelFormHeader)
{
    Value out = Value::object();
    const bool duplicate = action == FormAction::duplicate;
    const EntityDefinition *definition = lineHeader.entityDefinition.get();
    const FormHeader *keySource = topLevelFormHeader.get();
    if (definition && definition->formFields && !definition->formFields->empty()) {
        const auto keyOfTopLevel = [keySource](const MenuFormField &field) { return foreignKeyValue(field, keySource); };
        // Lines pass no formula document, so their formulas are given the top-level document
        // alone.
        out = rowValuesFromDefinition(*definition, lineMap, duplicate, keyOfTopLevel, nullptr, topLevelFormHeader);
    } else if (lineMap.is_object()) {
        for (auto it = lineMap.begin(); it != lineMap.end(); ++it) {
            // The names are compared in lower case but written back as they were spelled. {"ID":
            // 5, "Qty": 3, "Error": "x"} becomes {"ID": null, "Qty": 3} on a duplicate and {"ID":
            // null, "Qty": ""} on an add, so the new line never carries the old one's id.
            const QString key = fromStd(it.key()).toLower();
            if (key == QLatin1String("error"))
                continue;
            if (key == QLatin1String("id"))
                out[it.key()] = Value();
            else
                out[it.key()] = duplicate ? it.value() : Value("");
        }
    }
    // Written last so that they replace what was copied. Duplicating a line that is itself new
    // thus gives it an element id of its own instead of the first one's.
    out["name"] = "NewElement";
    out["label"] = "NewElementLabel";
    out["qvNewElementId"] = toStd(QString::number(SessionState::getNextUniqueId()));
    out["qvIsNewElement"] = true;
    return out;
}

// The answer carries weight beyond display: runLineAction lets a delete through on such a tab even
// when the menu path does not allow it.
bool isEntityDefinitionTab(const FormTabTitle &tab, const FormHeader *tabHeader)
{
    static const QString kName = QStringLiteral("entity_definition");
    if (tab.key == kName)
        return true;
    if (!tabHeader)
        return false;
    if (FormHeaderRepositoryLocal::tableNameOf(tabHeader->entityPath) == kName)
        return true;
    return tabHeader->entityDefinition
        && FormHeaderRepositoryLocal::tableNameOf(tabHeader->entityDefinition->entityPath) == kName;
}

QString refusedWithoutAddress(const Value &lineMap, const FormHeader &lineHeader)
{
    return QStringLiteral("Delete refused: the line %1 has no address of its own inside the instance's service.")
        .arg(net::recordNameOf(lineHeader.entityDefinition.get(), &lineMap, lineHeader.name.value_or(QString())));
}

// The candidates are tried from the most to the least direct, and a link the rule rejects makes
// way for the next candidate instead of ending the search. A line without a definition has no
// address whatever its links say, because recordAddress judges a link by the definition.
std::optional<net::RequestAddress> deleteAddressOf(const Value &lineMap, const FormHeader &lineHeader,
                                                   const AppInstance *instance)
{
    std::optional<QString> address;
    // The loop runs to the end, so a later "self" link replaces an earlier one.
    if (const Value *links = value::find(lineMap, "links"); links && links->is_array())
        for (const Value &link : *links) {
            const Value *rel = value::find(link, "rel");
            const Value *href = value::find(link, "href");
            if (rel && href && value::toQString(*rel) == QLatin1String("self") && lineValueIsSet(*href))
                address = value::toQString(*href);
        }
    const std::shared_ptr<EntityDefinition> definition = lineHeader.entityDefinition;
    if (!definition)
        return std::nullopt;
    const auto write = net::RequestAddress::Use::write;
    // The server's "self" link only where the rule lets a delete go inside the line's service on
    // the instance, at its path without the link's query.
    if (address)
        if (std::optional<net::RequestAddress> within = RowAddress::recordAddress(*address, *definition, instance, write))
            return within;
    // For other kinds of back end the "self" link was the only candidate; the steps below rest on
    // OData links and key paths.
    const backend::Family family = backend::profile(definition->entityType).family;
    if (family != backend::Family::sap && family != backend::Family::dynamics)
        return std::nullopt;
    // The link the server wrote into the row, when it stays inside its service.
    if (const std::optional<QString> link = RowAddress::serverLink(lineMap))
        if (std::optional<net::RequestAddress> within = RowAddress::recordAddress(*link, *definition, instance, write))
            return within;
    // A Dynamics line's document was given its key path; a tab's or child form's own path is a
    // collection (".../Orders(7)/Lines"), never a line's address.
    const QString own = lineHeader.entityPath.value_or(QString());
    // Once the document's own path names one entity, its result is final: the row's keys are not
    // tried after it, even if no address comes out.
    if (family == backend::Family::dynamics && RowAddress::namesOneEntity(own)) {
        if (!RowAddress::isWhole(own))
            return net::RequestAddress::ofEntity(instance, definition.get(), {.entityPath = own});
        return RowAddress::recordAddress(own, *definition, instance, write);
    }
    // Otherwise the row's keys on its entity.
    EntityDefinition keyed = EntityDefinition::withCopy(*definition);
    // A definition path that already names one entity, such as "Orders(7)", is no set that the
    // row's keys could be put on.
    if (RowAddress::namesOneEntity(keyed.entityPath.value_or(QString())))
        return std::nullopt;
    const std::optional<QString> byKeys = RowAddress::of(lineMap, keyed, instance);
    return byKeys ? RowAddress::recordAddress(*byKeys, keyed, instance, write) : std::nullopt;
}

// A missing setting means different things on the two sides. A local or undefined line needs a
// menu path whose allowDelete is exactly 1, so no menu path means no. Any other line may be
// deleted unless its definition's allowDelete is 0, so an absent value means yes.
bool deleteEnabled(const FormHeader *lineHeader, const MenuPath *menuPath)
{
    const EntityDefinition *definition = lineHeader ? lineHeader->entityDefinition.get() : nullptr;
    if (!definition || definition->entityType == EntityType::local)
        return menuPath && menuPath->allowDelete == 1;
    return !definition->allowDelete || *definition->allowDelete != 0;
}

// Works on a fresh document built around the row's values, so the line shown on the screen is not
// altered by the call, whatever its outcome.
QCoro::Task<QString> deleteAtOwnAddress(std::shared_ptr<AppInstance> instance, std::shared_ptr<EntityDefinition> definition,
                                        Value lineMap, net::RequestAddress address)
{
    auto line = FormHeader::withData(std::make_shared<Value>(std::move(lineMap)), definition);
    line->entityPath = address.text();
    line->fullEntityPath = address.held();
    auto service = std::make_shared<FormHeaderService>(
        FormHeaderService::Params{.appInstance = std::move(instance), .entityDefinition = std::move(definition)});
    auto deleting = service->deleteForExternalEntities(line, address);
    const FormHeaderService::DeleteAnswer answer = co_await std::move(deleting);
    // An answer of another kind than text becomes an empty string, which deleteLine words as no
    // message received.
    const QString *body = std::get_if<QString>(&answer);
    QString text = body ? *body : QString();
    co_return text;
}

// Each early return hands back an outcome with success false and a message, except for a new line,
// which succeeds without a request. The line leaves the tab only on success, so a failed or
// unclear delete keeps it on the screen.
QCoro::Task<DeleteOutcome> deleteLine(LineActionRequest request)
{
    DeleteOutcome outcome;
    auto asking = confirmedOrCancelled(request.context, FormAction::delete_,
                                       QStringLiteral("Do you really want delete the entity details"));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed) {
        outcome.message = cancelledText(FormAction::delete_);
        co_return outcome;
    }
    outcome.confirmed = true;
    DialogService &dialogs = DialogServices::dialogs();
    if (!request.tabHeader || !request.lineHeader) {
        outcome.message = QStringLiteral("Delete failed: no line is selected.");
        LineActions::notice(request.context, outcome.message, LineActions::kNoticeRed);
        co_return outcome;
    }
    // A copy, not a reference: the same values are needed after the waits to find the row again,
    // and the tab may have changed by then.
    const Value lineMap = request.lineMap ? *request.lineMap
                                          : (request.lineHeader->formData ? *request.lineHeader->formData : Value::object());
    // A line added on the screen has no record yet: it leaves memory and nothing is sent.
    if (lineIsNewElement(lineMap)) {
        LineActions::forgetLine(*request.tabHeader, lineMap, request.lineIndex, request.lineHeader);
        outcome.success = true;
        outcome.message = QStringLiteral("The new line is removed.");
        LineActions::notice(request.context, outcome.message, LineActions::kNoticeGreen);
        co_return outcome;
    }
    const EntityDefinition *definition = request.lineHeader->entityDefinition.get();
    const bool local = definition && definition->entityType == EntityType::local;
    std::shared_ptr<AppInstance> instance = request.instance;
    if (!instance && local)
        instance = SessionState::defaultLocalInstance();
    // A local line needs no network address, so none is sought. For the others a missing address
    // ends the action before the progress popup opens or a request goes out.
    const std::optional<net::RequestAddress> address =
        local ? std::nullopt : deleteAddressOf(lineMap, *request.lineHeader, instance.get());
    if (!local && !address) {
        outcome.message = refusedWithoutAddress(lineMap, *request.lineHeader);
        LineActions::notice(request.context, outcome.message, LineActions::kNoticeRed);
        co_return outcome;
    }
    std::unique_ptr<ProgressHandle> progress =
        dialogs.showProgressPopUp(request.context, QStringLiteral("Action in progress"));
    // Failures are turned into an outcome inside this block so that the code after it still closes
    // the popup and tells the user.
    try {
        // The default of 1000 gives a pause of one second; zero or less skips it.
        if (request.deleteSettleMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(request.deleteSettleMs));
        if (local) {
            const std::optional<bool> deleted = FormHeaderRepositoryLocal::deleteLocalEntity(request.lineHeader);
            // The local store has three answers: true is a success, false means that no record was
            // deleted, and an absent value means the database did not carry it out. The last two
            // get different messages.
            outcome.success = deleted == true;
            outcome.message = outcome.success ? QStringLiteral("Delete status is : true")
                : deleted ? QStringLiteral("Delete failed: no record was deleted.")
                          : QStringLiteral("Delete failed: the local database did not delete the record.");
        } else if (!instance) {
            outcome.message = QStringLiteral("Delete failed: the line's instance is not known.");
        } else {
            auto deleting = deleteAtOwnAddress(instance, request.lineHeader->entityDefinition, lineMap, *address);
            const QString body = co_await std::move(deleting);
            // Getting here without an exception is what counts as success; the server's text is
            // shown but not examined.
            outcome.success = true;
            outcome.message = body.trimmed().isEmpty() ? QStringLiteral("Action completed but no message received from server")
                                                       : QStringLiteral("Message from server : ") + body;
        }
    } catch (const DeleteRefused &refused) {
        // The refusal's status and body are put into a response so that HttpError words the
        // message.
        RestResponse response;
        response.statusCode = refused.status();
        response.body = refused.body();
        outcome.success = false;
        outcome.message = QStringLiteral("Delete failed: ") + QString::fromUtf8(HttpError::fromResponse(response).what());
    } catch (const OutcomeUnknownError &) {
        // Neither failed nor done: the line stays shown until the user has looked.
        outcome.success = false;
        outcome.message = DeleteOutcomeTexts::kUnknownHeading + QStringLiteral(": ") + DeleteOutcomeTexts::kUnknownMessage;
    } catch (const std::exception &e) {
        outcome.success = false;
        outcome.message = QStringLiteral("Delete failed: ") + QString::fromUtf8(e.what());
    }
    progress->close();
    // The index dates from before the waits, which is why forgetLine compares the map standing
    // there before it removes a row from the items.
    if (outcome.success)
        LineActions::forgetLine(*request.tabHeader, lineMap, request.lineIndex, request.lineHeader);
    LineActions::notice(request.context, outcome.message, outcome.success ? LineActions::kNoticeGreen : LineActions::kNoticeRed);
    co_return outcome;
}

// Actions without a branch of their own still redraw the tab, and so does a delete that was
// refused or not allowed, because the redraw is what ends the tab's loading state.
QCoro::Task<void> runLineAction(LineActionRequest request)
{
    // A local line can do without a given instance and gets the default one. The request is this
    // coroutine's own copy, so the caller's stays unchanged.
    if (!request.instance && request.lineHeader && request.lineHeader->entityDefinition
        && request.lineHeader->entityDefinition->entityType == EntityType::local)
        request.instance = SessionState::defaultLocalInstance();
    switch (request.action) {
    case FormAction::add:
    case FormAction::duplicate:
        addOrDuplicateLine(request);
        break;
    case FormAction::delete_: {
        // This test is separate from deleteEnabled and narrower: the menu path must say 1, or the
        // tab must list an entity definition. Otherwise the delete is passed over without a
        // question or a notice.
        const bool allowed = (request.menuPath && request.menuPath->allowDelete == 1)
            || isEntityDefinitionTab(request.tabTitle, request.tabHeader.get());
        if (allowed) {
            auto task = deleteLine(request);
            co_await std::move(task);
        }
        break;
    }
    case FormAction::updateEntity:
        if (request.lineHeader && request.lineHeader->entityDefinition) {
            auto task = updateLineEntity(request);
            co_await std::move(task);
        }
        break;
    default:
        break;
    }
    // The context may have been destroyed during a dialog or a request; its pointer is then null
    // and there is no tab left to redraw.
    if (request.context)
        showLinesAgain(tabCubitOf(request.context));
}

} // namespace LineActions
