/*
 * Builds the JSON bodies of create and update requests by layering a record as it was loaded, the
 * user's changes and the fields' default values. The create path merges these into a flat record
 * or a list of lines and fills defaults last; a default may itself be a token name, so token
 * replacement belongs after the merge. The update path starts from the changes, adds what they
 * lack from the loaded record and keeps the loaded JSON types. The merges return new bodies, while
 * the token, update and number steps rewrite the map they are handed.
 */
#include "core/record/save_payload.h"

#include "core/document/form_header.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/session/default_value_tokens.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <stdexcept>
#include <string_view>

namespace SavePayload {

namespace {

// Filled: a text form that is not empty, "{}" or "null" in any case. Null is never filled.
bool payloadFilled(const Value &value)
{
    return !value.is_null() && StringExtension::isNotNull(value::toQString(value));
}

// Bookkeeping members of a loaded record and the placeholders of a line added on the screen:
// none of them is a value of the record.
bool droppedFromFlatShape(const std::string &key, const Value &value)
{
    if (key == "qvIsNewElement" || key == "@odata.etag" || key == "dataDefinition" || key == "links")
        return true;
    // Dropped only while it still holds the placeholder text: a name of "Bolt" is a real value and
    // stays in the record.
    if (key == "name" && value.is_string() && value.get<std::string>() == "NewElement")
        return true;
    if (key == "label" && value.is_string() && value.get<std::string>() == "NewElementLabel")
        return true;
    return false;
}

Value payloadText(const Value &value) { return toStd(value::toQString(value)); }

// What a read record carries besides its values: OData control information ("@odata.etag",
// "@odata.context", V2's "__metadata"), links to related records that were not expanded
// ({"__deferred": ...}) and the screen's own markers. A server takes none of them as a value.
bool isBookkeeping(const std::string &key, const Value &value)
{
    if (key.starts_with('@') || key == "__metadata" || key == "dataDefinition" || key == "qvIsNewElement")
        return true;
    return value.is_object() && value.contains("__deferred");
}

bool isReadOnlyField(const FormHeader &document, const std::string &key)
{
    // Without a field list nothing counts as read-only, so the edited values are used.
    if (!document.formFields)
        return false;
    for (const auto &field : *document.formFields) {
        // The first field of that name decides, and a flag that is not set counts as false.
        if (field && field->name && toStd(*field->name) == key)
            return field->isReadonly.value_or(false) || field->isDisabled.value_or(false);
    }
    return false;
}

// Fills every field that has a default value and no filled value in the map.
void applyDefaults(Value &map, const FormHeader &document)
{
    if (!document.formFields)
        return;
    for (const auto &field : *document.formFields) {
        // A field marked as not posted gets no default; a value already in the map under its name
        // is left there.
        if (!field || !field->name || field->isNotPosted.value_or(false))
            continue;
        if (!field->defaultValue || !StringExtension::isNotNull(*field->defaultValue))
            continue;
        const std::string key = toStd(*field->name);
        const auto found = map.find(key);
        // A null or empty member counts as missing here: {"Status": null} with the default "OPEN"
        // becomes {"Status": "OPEN"}. The default goes in as its raw text, so a token such as
        // "QV_CURRENT_DATE" is still a name at this point.
        if (found == map.end() || !payloadFilled(*found))
            map[key] = toStd(*field->defaultValue);
    }
}

// The size has to match the number of names. A larger size would leave empty entries at the end,
// and isDefaultValueToken would then take an empty text for a token.
constexpr std::array<std::string_view, 19> kTokens{
    "QV_CURRENT_DATE_TIME_ALWAYS", "QV_CURRENT_DATE_TIME_EBS_ALWAYS", "QV_CURRENT_TIME_ALWAYS",
    "QV_CURRENT_DATE_ALWAYS",      "QV_TIMESTAMP_ALWAYS",             "QV_UNIQUE_ID_ALWAYS",
    "QV_EBS_USERNAME_ALWAYS",      "QV_USER_ID_ALWAYS",               "QV_CURRENT_DATE_TIME",
    "QV_CURRENT_DATE_TIME_EBS",    "QV_CURRENT_TIME",                 "QV_CURRENT_DATE",
    "QV_TIMESTAMP",                "QV_UNIQUE_ID",                    "QV_EBS_USERNAME",
    "QV_USER_ID",                  "QV_REMOVE_ALL",                   "QV_SELECTED_ACTION",
    "QV_USER_DETAILS_FROM_SERVER"};

void replaceIfToken(Value &slot)
{
    // The token test is true only for strings, so reading the slot as a string cannot throw. A
    // token without a value turns the slot into null.
    if (isDefaultValueToken(slot))
        slot = tokenValue(QString::fromStdString(slot.get<std::string>()));
}

} // namespace

QString itemKeyFor(const FormHeader &document)
{
    const bool similar = document.entityDefinition && document.entityDefinition->entityType == EntityType::oracleCloudSimilar;
    return similar ? QStringLiteral("objects") : QStringLiteral("items");
}

Value mergeChangedAndFormData(const Value &changedData, const FormHeader &document, const std::optional<QString> &itemKey)
{
    const Value *formData = document.formData.get();
    // The list shape needs an item key and form data with a single member. "items" is accepted
    // beside the key asked for, so {"items": [...]} with the key "objects" is still sent under
    // "objects".
    if (itemKey && formData && formData->is_object() && formData->size() == 1) {
        const std::string onlyKey = formData->begin().key();
        if (onlyKey == toStd(*itemKey) || onlyKey == "items")
            return mergeChangedAndFormDataForMultipleHeaderItems(changedData, document, *itemKey);
    }

    Value body = Value::object();
    if (formData && formData->is_object()) {
        for (const auto &[key, loaded] : formData->items()) {
            if (droppedFromFlatShape(key, loaded) || !payloadFilled(loaded))
                continue;
            if (loaded.is_array()) {
                // Only a list holding one record is that record's values; a longer list is lines,
                // which never stand in for the header's own members.
                if (loaded.size() != 1 || !loaded.front().is_object())
                    continue;
                for (const auto &[inner, v] : loaded.front().items()) {
                    // Values folded in from a list never replace a member that is already there,
                    // and nulls are left out.
                    if (!v.is_null() && !body.contains(inner))
                        body[inner] = payloadText(v);
                }
            } else if (loaded.is_object()) {
                for (const auto &[inner, v] : loaded.items()) {
                    if (!body.contains(inner))
                        body[inner] = v;
                }
            } else {
                // Assigned without a check, unlike the folded values above, so the header's own
                // member wins whichever comes first: {"lines": [{"id": 7}], "id": 3} gives "3" for
                // id.
                body[key] = payloadText(loaded);
            }
        }
    }
    if (changedData.is_object()) {
        for (const auto &[key, changed] : changedData.items()) {
            // A new record's whole values come back as its changes: its marks stay out here too.
            if (droppedFromFlatShape(key, changed))
                continue;
            if (changed.is_object()) {
                for (const auto &[inner, v] : changed.items()) {
                    // A null stays null instead of turning into text; numbers and flags become
                    // text, as the loaded values do.
                    if (!body.contains(inner))
                        body[inner] = v.is_null() ? Value() : (v.is_string() ? v : payloadText(v));
                }
            } else {
                // A plain change replaces the loaded value in its own JSON type. A change to null
                // also replaces it, and applyDefaults may then fill the gap.
                body[key] = changed;
            }
        }
    }
    applyDefaults(body, document);
    return body;
}

Value mergeChangedAndFormDataForMultipleHeaderItems(const Value &changedData, const FormHeader &document,
                                                    const QString &itemKey)
{
    const Value *formData = document.formData.get();
    Value loadedItems = Value::array();
    if (formData && formData->is_object()) {
        const Value *found = value::find(*formData, toStd(itemKey));
        if (!found)
            found = value::find(*formData, "items");
        if (found) {
            if (!found->is_array())
                throw std::invalid_argument("the loaded items are not a list");
            loadedItems = *found;
        }
    }

    Value lines = Value::array();
    if (changedData.is_object()) {
        for (const auto &[key, changed] : changedData.items()) {
            if (!changed.is_array())
                continue;
            // Items are paired by position, and the changed list sets the number of lines: two
            // changes against five loaded items give two lines. An entry that is not a map starts
            // as an empty line and takes all its values from the loaded item.
            for (std::size_t i = 0; i < changed.size(); ++i) {
                Value line = Value::object();
                if (changed[i].is_object())
                    line = changed[i];
                if (i < loadedItems.size()) {
                    if (!loadedItems[i].is_object())
                        throw std::invalid_argument("a loaded item is not a record");
                    for (const auto &[inner, v] : loadedItems[i].items()) {
                        // Tests for presence, not for a value, so a change to null is not undone
                        // by the loaded value.
                        if (!line.contains(inner))
                            line[inner] = v;
                    }
                }
                lines.push_back(std::move(line));
            }
        }
    }
    if (document.formLines) {
        // Line document j belongs to line j; the loop ends with the shorter of the two lists.
        for (std::size_t j = 0; j < document.formLines->size() && j < lines.size(); ++j) {
            const auto &lineDocument = (*document.formLines)[j];
            if (!lineDocument || !lineDocument->formFields)
                continue;
            for (const auto &field : *lineDocument->formFields) {
                if (!field || !field->name)
                    continue;
                const QString text = lineDocument->fieldTexts->text(*field);
                // An edited text overrides both the change and the loaded value, but an empty one
                // is skipped and clears nothing.
                if (StringExtension::isNotNull(text))
                    lines[j][toStd(*field->name)] = toStd(text);
            }
        }
    }
    // Runs after the edited texts so that a default only fills what they left open. The defaults
    // are those of the header document's fields.
    for (Value &line : lines)
        applyDefaults(line, document);

    Value body = Value::object();
    body[toStd(itemKey)] = std::move(lines);
    return body;
}

bool isDefaultValueToken(const Value &value)
{
    // Has to come before get_ref, which throws when the value is not a string.
    if (!value.is_string())
        return false;
    const std::string &text = value.get_ref<const std::string &>();
    for (std::string_view token : kTokens) {
        if (text == token)
            return true;
    }
    return false;
}

Value tokenValue(const QString &token)
{
    const std::optional<QString> v = session::getDefaultValueOverride(token);
    return v ? Value(toStd(*v)) : Value();
}

void updateQVConstants(Value &body)
{
    if (!body.is_object())
        return;
    // Lists are followed two levels deep. In {"lines": [{"lots": [{"id": "QV_UNIQUE_ID"}]}]} the
    // innermost id is still replaced; list elements that are not maps are passed over.
    for (auto &[key, v] : body.items()) {
        if (v.is_array()) {
            for (Value &element : v) {
                if (!element.is_object())
                    continue;
                for (auto &[inner, innerValue] : element.items()) {
                    if (innerValue.is_array()) {
                        for (Value &deep : innerValue) {
                            if (!deep.is_object())
                                continue;
                            for (auto &[deepKey, deepValue] : deep.items())
                                replaceIfToken(deepValue);
                        }
                    } else {
                        replaceIfToken(innerValue);
                    }
                }
            }
        } else {
            replaceIfToken(v);
        }
    }
}

void updateTopLevelQVConstants(Value &changes)
{
    if (!changes.is_object())
        return;
    for (auto &[key, v] : changes.items())
        replaceIfToken(v);
}

void updateChangedData(const FormHeader &document, Value &changedData)
{
    if (!document.formData || !document.formData->is_object())
        throw std::invalid_argument("the document has no form data to complete the update with");
    if (!changedData.is_object())
        return;
    const Value &loadedRecord = *document.formData;
    // Erasing returns the iterator to the next member, so the step forward at the end of the loop
    // is taken only when nothing was erased.
    for (auto it = changedData.begin(); it != changedData.end();) {
        if (isBookkeeping(it.key(), it.value())) {
            it = changedData.erase(it);
            continue;
        }
        // A changed key the loaded record lacks has no type to follow and keeps the value it came
        // with.
        const Value *loaded = value::find(loadedRecord, it.key());
        if (loaded && isReadOnlyField(document, it.key()))
            it.value() = *loaded;  // never edited: the value as it was read, not the field's text
        else if (loaded)
            it.value() = typedLike(*loaded, it.value());
        ++it;
    }
    // Adds only keys the changes do not have, so a change to null survives. Loaded {"Id": 7,
    // "Qty": 5, "Note": null} with the change {"Qty": "6"} ends as Id 7 and Qty 6, without Note.
    for (const auto &[key, loaded] : loadedRecord.items()) {
        if (!changedData.contains(key) && payloadFilled(loaded) && !isBookkeeping(key, loaded))
            changedData[key] = loaded;
    }
}

Value typedLike(const Value &loaded, const Value &changed)
{
    if (!changed.is_string())
        return changed;
    // Trimmed for the conversion only; a text that does not convert is returned with its spaces.
    const QString text = value::toQString(changed).trimmed();
    bool ok = false;
    if (loaded.is_number_integer()) {
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
    }
    // Also reached by an integer whose new text is not whole: loaded 10 and text "12.5" fail the
    // integer parse above and give 12.5 here.
    if (loaded.is_number()) {
        const double number = text.toDouble(&ok);
        if (ok)
            return number;
    }
    // Only the exact lower-case words become flags; "True" stays text.
    if (loaded.is_boolean() && (text == QLatin1String("true") || text == QLatin1String("false")))
        return text == QLatin1String("true");
    return changed;
}

void numbersAsNumbers(Value &payload, const FormHeader &document)
{
    if (!payload.is_object())
        return;
    QSet<QString> numberFields;
    // Generic over the list type, so the same code serves the document's and the entity
    // definition's fields. A field marked as a number in either list is enough.
    const auto collect = [&numberFields](const auto &fields) {
        if (!fields)
            return;
        for (const auto &field : *fields)
            if (field && field->name && field->inputType == InputType::number)
                numberFields.insert(*field->name);
    };
    collect(document.formFields);
    if (document.entityDefinition)
        collect(document.entityDefinition->formFields);
    // Eighteen digits always fit a qint64, whose largest value has nineteen, so the conversion
    // below cannot overflow. A longer run of digits stays text and keeps every digit.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{1,18}")));
    // Needs digits on both sides of a point, so ".5", "1e3" and "1,5" stay text.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+\\.[0-9]+")));
    // Looks at the payload's top-level members only; number texts inside nested lists or maps are
    // not converted.
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        if (!it.value().is_string() || !numberFields.contains(QString::fromStdString(it.key())))
            continue;
        const QString text = value::toQString(it.value()).trimmed();
        if (whole.match(text).hasMatch())
            it.value() = text.toLongLong();
        else if (decimal.match(text).hasMatch())
            it.value() = text.toDouble();
    }
}

} // namespace SavePayload
