/*
 * Carries a row chosen from a list of values into a field and the other fields of its record, and
 * prepares the look-ups that offer such rows. A pick or suggestion becomes a Choice, from which
 * fieldTextFor takes the field's own text; the field's label text is parsed into Directives,
 * namesFor turns these into names, and applyRowToRecord writes the matching fields. lookUpPath and
 * searchConditionPath fill placeholders from the record, its parent and the open documents. Writes
 * go to both the form's texts and the record's values, so the two stay in step.
 */
#include "core/form/field_lov.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/lov/lov_picker_query.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/path_params.h"
#include "core/session/session_state.h"
#include "core/shell/screen_state.h"

#include <QSet>

namespace FieldLov {

namespace {

const QString kOnlyCurrent = QStringLiteral("QV_ONLY_CURRENT_FIELD");
const QString kAddAll = QStringLiteral("QV_ADD_ALL");
const QString kRemoveAll = QStringLiteral("QV_REMOVE_ALL");

bool isSet(const std::optional<QString> &text)
{
    return text && StringExtension::isNotNull(*text);
}

// Absent when the row is no object, the field names no code column, or the row lacks that column.
// Callers rely on this to tell a missing code from an empty one.
std::optional<QString> codeOf(const Value &row, const MenuFormField &field)
{
    if (!row.is_object() || !isSet(field.selectPathCodeFieldName))
        return std::nullopt;
    const Value *code = value::find(row, toStd(*field.selectPathCodeFieldName));
    if (!code)
        return std::nullopt;
    return value::toQString(*code);
}

bool hasColumn(const Value &row, const QString &name)
{
    return !name.isEmpty() && row.is_object() && row.contains(toStd(name));
}

void writeField(MenuFormField &target, FormHeader &record, const Value &row, const QString &name,
                const std::optional<QString> &source)
{
    // Primary keys and fields marked as not copied keep their own value whatever the row holds.
    if (target.isNotCopied.value_or(false) || target.isPrimaryKey.value_or(false))
        return;
    record.fieldTexts->setChanged(target);
    std::optional<QString> column;
    // The first column present wins: for "orgCode" the row is searched for "orgCode", then
    // "vvOrgCode", then the mapped source. When none is there the text is empty, so the target is
    // cleared and still counts as changed.
    if (hasColumn(row, plainOf(name)))
        column = plainOf(name);
    else if (hasColumn(row, aliasOf(name)))
        column = aliasOf(name);
    else if (source && hasColumn(row, *source))
        column = source;
    const QString text = column ? value::toQString(row.at(toStd(*column))) : QString();
    record.fieldTexts->setText(target, text);
    if (target.name)
        FormFieldUpdate::writeRecordValue(record, *target.name, text);
}

void matchField(const MenuFormField &lovField, MenuFormField &target, FormHeader &record, const Value &row,
                const QString &name, const QStringList &names)
{
    const Value *mappings = lovField.selectOtherFieldMappings.get();
    // A non-empty mapping replaces the name list altogether: a field that is not a key of the
    // mapping stays untouched even if names contains it.
    if (mappings && mappings->is_object() && !mappings->empty()) {
        for (const auto &[mappedTarget, source] : mappings->items()) {
            if (fromStd(mappedTarget) == name)
                writeField(target, record, row, name, value::toQString(source));
        }
        return;
    }
    if (names.contains(name))
        writeField(target, record, row, name, std::nullopt);
}

} // namespace

Directives Directives::parse(const std::optional<QString> &text)
{
    Directives d;
    if (!text)
        return d;
    // Entries are neither trimmed nor filtered, and the directive words stay among them:
    // "orgCode|QV_ADD_ALL" gives two entries and sets addAll.
    d.entries = text->split(QLatin1Char('|'));
    d.onlyCurrentField = d.entries.contains(kOnlyCurrent);
    d.addAll = d.entries.contains(kAddAll);
    return d;
}

QString aliasOf(const QString &name)
{
    // An empty name has no first letter to raise, so the bare prefix is returned.
    if (name.isEmpty())
        return QStringLiteral("vv");
    return QStringLiteral("vv") + name.at(0).toUpper() + name.mid(1);
}

QString plainOf(const QString &name)
{
    // A bare "vv" is returned as it is, because nothing would remain to take a first letter from.
    // Otherwise "vvOrgCode" becomes "orgCode".
    if (!name.startsWith(QStringLiteral("vv")) || name.size() == 2)
        return name;
    const QString rest = name.mid(2);
    return rest.at(0).toLower() + rest.mid(1);
}

QStringList namesFor(const Directives &directives, const Value &row)
{
    QStringList names;
    if (directives.addAll && row.is_object()) {
        for (const auto &[column, ignored] : row.items())
            names << fromStd(column);
    }
    for (const QString &entry : directives.entries) {
        // Entries shorter than two characters, such as the empty one left by a trailing "|", name
        // no field.
        if (entry.size() < 2)
            continue;
        // Both spellings are listed, so a field matches whether or not its own name has the
        // prefix. Directive words pass through here too, and plainOf leaves them unchanged.
        names << aliasOf(entry) << plainOf(entry);
    }
    return names;
}

Choice choiceOf(const LovPick &pick, const MenuFormField &field)
{
    if (pick.cancelled || !pick.chosen)
        return {std::nullopt, QString(), true};
    return choiceOf(*pick.chosen, field);
}

Choice choiceOf(const LovChoice &suggestion, const MenuFormField &field)
{
    Choice c;
    c.row = suggestion.row;
    // A row without the code column gives an empty value but keeps the row, from which
    // fieldTextFor can still take a label.
    c.value = codeOf(suggestion.row, field).value_or(QString());
    return c;
}

std::optional<QString> fieldTextFor(const Choice &choice, const MenuFormField &field)
{
    if (choice.cancelled || !choice.row)
        return std::nullopt;
    // The code is looked up again because choice.value is empty both for an empty code and for a
    // missing column; only the missing column moves on to the label.
    if (codeOf(*choice.row, field))
        return choice.value;
    const Directives directives = Directives::parse(field.selectPathCodeFieldLabel);
    if (directives.entries.isEmpty())
        return std::nullopt;
    // Only the first label entry is used, and exactly as spelled, without trying its other form.
    const Value *first = value::find(*choice.row, toStd(directives.entries.first()));
    return first ? std::optional(value::toQString(*first)) : std::nullopt;
}

void applyRowToRecord(const MenuFormField &lovField, FormHeader &record, const Value &row, const QStringList &names)
{
    if (!isSet(lovField.selectPathCodeFieldLabel) || !record.formFields || record.formFields->empty() || !row.is_object())
        return;
    // The directive arrives as an ordinary name from namesFor. Clearing must come before the
    // matching below, or it would wipe out what the row has just written.
    if (names.contains(kRemoveAll)) {
        for (const auto &f : *record.formFields) {
            // Keys survive the clearing, so the record keeps its identity and its link to other
            // records.
            if (!f || f->isForeignKey.value_or(false) || f->isPrimaryKey.value_or(false))
                continue;
            record.fieldTexts->setText(*f, QString());
            if (f->name)
                FormFieldUpdate::writeRecordValue(record, *f->name, QString());
        }
        ScreenState::instance().isFormRefreshed = FormRefreshStatus::refresh;
    }
    // Fields the record lacks are added first so that the row can reach them too. The size test
    // also rules out that both lists are the same vector, which would otherwise grow while being
    // walked.
    if (record.entityDefinition && record.entityDefinition->formFields &&
        record.formFields->size() < static_cast<std::size_t>(record.entityDefinition->formFields->size())) {
        QSet<QString> present;
        for (const auto &f : *record.formFields)
            if (f && f->name)
                present.insert(*f->name);
        for (const auto &f : *record.entityDefinition->formFields) {
            // The record gets a field object of its own instead of sharing the definition's.
            if (f && f->name && !present.contains(*f->name))
                record.formFields->push_back(std::make_shared<MenuFormField>(MenuFormField::withCopy(*f)));
        }
    }
    for (const auto &f : *record.formFields) {
        if (!f)
            continue;
        if (f->name)
            matchField(lovField, *f, record, row, *f->name, names);
        // A field can match a second time through its code column. When both names match, this
        // later write is the one that stays.
        if (isSet(f->selectPathCodeFieldName))
            matchField(lovField, *f, record, row, *f->selectPathCodeFieldName, names);
    }
}

QString lookUpPath(const QString &path, const FormHeader *record, std::optional<EntityType> kind)
{
    if (!record)
        return path;
    // Works on a copy, so values borrowed from the parent do not end up in the record's form data.
    Value values = record->formData && record->formData->is_object() ? *record->formData : Value::object();
    if (record->parentFormCopy && record->parentFormCopy->formData && record->parentFormCopy->formData->is_object()) {
        for (const auto &[key, parentValue] : record->parentFormCopy->formData->items()) {
            const Value *own = value::find(values, key);
            // Null or empty values count as gaps: with "orgId" empty here and 5 in the parent, the
            // path gets 5. A value the record really holds is never overridden.
            if (!own || own->is_null() || !StringExtension::isNotNull(value::toQString(*own)))
                values[key] = parentValue;
        }
    }
    return net::replacePathParamsWithValue(path, &values, kind != EntityType::local).value_or(QString());
}

// Fills each placeholder from a line of an open document that agrees with another condition. For
// "?q=itemId={{itemId}};orgId='12'" the conditions are itemId with "{{itemId}}" and orgId with
// "12"; a line whose orgId is 12 and which has an itemId supplies that itemId.
QString searchConditionPath(const QString &path)
{
    if (!path.contains(QStringLiteral("{{")))
        return path;
    const qsizetype q = path.lastIndexOf(QStringLiteral("?q="));
    // Without "?q=" the whole path is read as the list of conditions.
    const QString query = (q < 0 ? path : path.mid(q + 3)).trimmed();
    QList<std::pair<QString, QString>> conditions; // key -> value without quotes
    for (const QString &piece : query.split(QLatin1Char(';'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        QString v = parts.last().trimmed();
        v.remove(QLatin1Char('\''));
        conditions.append({parts.first().trimmed(), v});
    }
    Value found = Value::object();
    for (const auto &[key, conditionValue] : conditions) {
        if (!conditionValue.contains(QStringLiteral("{{")))
            continue;
        QString placeholder = conditionValue;
        placeholder.remove(QStringLiteral("{{")).remove(QStringLiteral("}}"));
        placeholder = placeholder.trimmed();
        std::optional<QString> hit;
        for (const auto &document : CacheState::instance().allActiveOpenForms) {
            if (!document || !document->formLines)
                continue;
            const Value *items = document->formData ? value::find(*document->formData, "items") : nullptr;
            for (std::size_t i = 0; i < document->formLines->size(); ++i) {
                if (hit)
                    break;
                const std::shared_ptr<FormHeader> &line = (*document->formLines)[i];
                // A line nobody looked at yet holds its item's values (see FormHeader::formLines).
                const Value *lineData = line ? line->formData.get()
                    : items && items->is_array() && i < items->size() ? &(*items)[i] : nullptr;
                if (!lineData || !lineData->is_object())
                    continue;
                const Value &data = *lineData;
                // Only a line that has the wanted column can answer, so this is checked before its
                // other values are compared.
                const Value *holder = value::find(data, toStd(placeholder));
                if (!holder)
                    continue;
                // One agreeing condition is enough. Values are compared as trimmed text, so the
                // number 12 in a line equals the quoted '12' of the query.
                for (const auto &[tryKey, tryValue] : conditions) {
                    const Value *lineValue = value::find(data, toStd(tryKey));
                    if (!lineValue || lineValue->is_null() || tryValue.isEmpty())
                        continue;
                    if (value::toQString(*lineValue).trimmed() == tryValue.trimmed()) {
                        hit = value::toQString(*holder);
                        break;
                    }
                }
            }
            // The search ends at the first document with a hit, so the order of the open forms
            // decides between several candidates.
            if (hit)
                break;
        }
        // A placeholder without a hit is recorded as empty text, so it still has an entry when the
        // path is filled.
        found[toStd(placeholder)] = toStd(hit.value_or(QString()));
    }
    return net::replacePathParamsWithValue(path, &found).value_or(QString());
}

std::shared_ptr<AppInstance> lookUpInstance(std::optional<EntityType> kind, std::shared_ptr<AppInstance> given,
                                            const MenuFormField *field)
{
    const EntityType k = kind.value_or(EntityType::oracleCloud);
    // Local look-ups use no instance, even when the caller gives one; an absent kind is treated as
    // oracleCloud.
    if (k == EntityType::local)
        return nullptr;
    if (given)
        return given;
    // The field's application code is consulted only when no instance was given. If several loaded
    // instances share the code, the last in the list is taken.
    if (field && isSet(field->applicationCode) && SessionState::instance().loadedAppInstanceList) {
        std::shared_ptr<AppInstance> last;
        for (const auto &instance : *SessionState::instance().loadedAppInstanceList)
            if (instance && instance->applicationCode == field->applicationCode)
                last = instance;
        if (last)
            return last;
    }
    return SessionState::getAppInstance(k);
}

QList<std::pair<QString, QString>> columnLabels(const MenuFormField &field)
{
    QList<std::pair<QString, QString>> labels;
    // The label column comes before the code column. The label text is used whole here, not split
    // at "|".
    if (isSet(field.selectPathCodeFieldLabel))
        labels.append({*field.selectPathCodeFieldLabel, foundation::getCapitalWords(*field.selectPathCodeFieldLabel)});
    if (isSet(field.selectPathCodeFieldName))
        labels.append({*field.selectPathCodeFieldName, foundation::getCapitalWords(*field.selectPathCodeFieldName)});
    return labels;
}

// The arguments are taken by value because the coroutine may still be suspended when the caller's
// own variables are gone.
QCoro::Task<LovValueMap> suggestions(std::shared_ptr<MenuFormField> field, std::optional<EntityType> kind,
                                     std::shared_ptr<AppInstance> instance, QString searchPath, QString typed)
{
    if (!field || !isSet(field->selectPathCodeFieldName))
        co_return LovValueMap{};
    LovSearchRequest request;
    request.instance = std::move(instance);
    request.field = field;
    request.kind = kind;
    request.lovPath = std::move(searchPath);
    // The typed text is passed on as it stands; no wildcard is added for LIKE at this point.
    request.conditions.push_back({*field->selectPathCodeFieldName, typed, QStringLiteral("LIKE"), std::nullopt});
    auto search = LovFieldSearches::get().completeSearch(std::move(request));
    CompletedSearchData data = co_await std::move(search);
    co_return data.values;
}

std::optional<std::size_t> suggestionOnLeave(const LovValueMap &suggestions, const QString &typed,
                                             const MenuFormField &field)
{
    // A single suggestion is taken without comparing it to the typed text. With several, the
    // trimmed code must equal the trimmed text: typing "AB " against "ABC" and "AB" gives index 1,
    // while "A" gives nothing.
    if (suggestions.size() == 1)
        return 0;
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        const std::optional<QString> code = codeOf(suggestions[i].row, field);
        if (code && code->trimmed() == typed.trimmed() && !typed.trimmed().isEmpty())
            return i;
    }
    return std::nullopt;
}

} // namespace FieldLov
