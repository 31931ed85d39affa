/*
 * Settles what a form field offers and shows: its select values, the address of its list of
 * values, and the default put into it. The two lookups only read, drawing on the field, the record
 * and the lists held by CacheState. updateDefaultValueOverride is the step that changes state: it
 * recognises tokens with isDefaultToken and isAlwaysToken, resolves them through tokenValue,
 * writes the result to the header's field texts and may store it back in the field.
 */
#include "core/form/form_screen_field_values.h"

#include "core/document/form_header.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/entity_address.h"
#include "core/session/default_value_tokens.h"

namespace {

const QStringList &appliedTokens()
{
    // Tokens that fill a field only while its record value is unusable. Matching is exact and
    // case-sensitive, so a new token has to be listed here or in alwaysTokens(); otherwise its
    // name is written into the field as plain text.
    static const QStringList tokens{
        QStringLiteral("QV_CURRENT_DATE_TIME"), QStringLiteral("QV_CURRENT_DATE_TIME_EBS"),
        QStringLiteral("QV_CURRENT_TIME"),      QStringLiteral("QV_CURRENT_DATE"),
        QStringLiteral("QV_TIMESTAMP"),         QStringLiteral("QV_UNIQUE_ID"),
        QStringLiteral("QV_EBS_USERNAME"),      QStringLiteral("QV_USER_ID"),
        QStringLiteral("QV_REMOVE_ALL"),        QStringLiteral("QV_SELECTED_ACTION"),
        QStringLiteral("QV_USER_DETAILS_FROM_SERVER")};
    return tokens;
}

const QStringList &alwaysTokens()
{
    static const QStringList tokens{
        QStringLiteral("QV_CURRENT_DATE_TIME_ALWAYS"), QStringLiteral("QV_CURRENT_DATE_TIME_EBS_ALWAYS"),
        QStringLiteral("QV_CURRENT_TIME_ALWAYS"),      QStringLiteral("QV_CURRENT_DATE_ALWAYS"),
        QStringLiteral("QV_TIMESTAMP_ALWAYS"),         QStringLiteral("QV_UNIQUE_ID_ALWAYS"),
        QStringLiteral("QV_EBS_USERNAME_ALWAYS"),      QStringLiteral("QV_USER_ID_ALWAYS")};
    return tokens;
}

std::optional<Value> lovEntry(const QString &key)
{
    const auto &maps = CacheState::instance().lovMapValues;
    const auto found = maps.constFind(key);
    if (found == maps.cend())
        return std::nullopt;
    return *found;
}


} // namespace

namespace FormScreenFieldValues {

bool isUsable(const Value &value)
{
    return !value.is_null() && StringExtension::isNotNull(value::toQString(value));
}

bool isDefaultToken(const QString &text)
{
    const QString token = text.trimmed();
    return appliedTokens().contains(token) || alwaysTokens().contains(token);
}

bool isAlwaysToken(const QString &text)
{
    return alwaysTokens().contains(text.trimmed());
}

bool validateSelectField(const QString &fieldName, const EntityDefinition &definition)
{
    const QString name = fieldName.trimmed();
    // A list counts only when both its field name and its kind match, so one name may be
    // configured for several back ends. Only the searched name is trimmed, and a definition with
    // no entityType set matches nothing.
    for (const auto &lov : CacheState::instance().lovList) {
        if (!lov || lov->formFieldName != name)
            continue;
        if (definition.entityType && EntityDefinition::getEntityTypeFromString(lov->type) == definition.entityType)
            return true;
    }
    return false;
}

std::optional<Value> checkIfSelectInput(const QString &fieldName, const AppInstance *appInstance,
                                        const EntityDefinition *definition, const MenuFormField *field)
{
    const QStringList &bareNames = CacheState::instance().lovFieldNames;
    // The field's own list wins over anything cached. Text inputs answer an empty map even when
    // they carry a list, so they offer no choices.
    if (field && field->selectList) {
        if (field->inputType == InputType::text || field->inputType == InputType::textField)
            return Value::object();
        return *field->selectList;
    }
    if (!field || !field->selectPathCode) {
        const QString trimmed = fieldName.trimmed();
        if (definition) {
            if (!validateSelectField(fieldName, *definition))
                return Value::object();
            // The key for the kind uses the field name as passed, while the bare-name lookup uses
            // the trimmed one. A name listed in lovFieldNames without a stored list answers
            // nullopt, not an empty map.
            if (auto byKind = lovEntry(toValue(definition->entityType) + QLatin1Char('-') + fieldName))
                return byKind;
            if (bareNames.contains(trimmed))
                return lovEntry(trimmed);
            return Value::object();
        }
        // Without a definition the kind of a configured list cannot be checked: only lists stored
        // under the bare name are offered.
        if (!bareNames.contains(trimmed))
            return Value::object();
        return lovEntry(trimmed);
    }
    const QString &code = *field->selectPathCode;
    // With instance code "A1", path code "DEPT" and field "dept_id" the key is "A1-DEPT-dept_id";
    // lacking the definition or the instance code it is "DEPT-dept_id". The shorter key is not
    // tried after the longer one: a miss goes on to the bare path code.
    const QString key = definition && appInstance && appInstance->instanceCode
                            ? *appInstance->instanceCode + QLatin1Char('-') + code + QLatin1Char('-') + fieldName
                            : code + QLatin1Char('-') + fieldName;
    if (auto byKey = lovEntry(key))
        return byKey;
    if (bareNames.contains(code.trimmed()))
        return lovEntry(code.trimmed());
    return Value::object();
}

std::optional<QString> checkDeferredSelectInput(const AppInstance *appInstance, const Value &record,
                                                const EntityDefinition *definition, const MenuFormField &field)
{
    std::optional<QString> path;
    const auto isKind = [definition](EntityType kind) { return definition && definition->entityType == kind; };
    const bool oracle = isKind(EntityType::oracleCloud) || isKind(EntityType::oracleEBS)
        || isKind(EntityType::oracleCloudSimilar);
    const Value *links = value::find(record, "links");
    // A field named "Dept" looks for a link with rel "lov" and name "DeptLov". The loop does not
    // stop at a match, so a later matching link with an href replaces an earlier one.
    if (oracle && links && links->is_array() && field.name) {
        const std::string lovName = toStd(*field.name + QStringLiteral("Lov"));
        for (const Value &link : *links) {
            const Value *rel = value::find(link, "rel");
            const Value *name = value::find(link, "name");
            if (rel && *rel == "lov" && name && *name == lovName)
                if (const Value *href = value::find(link, "href"))
                    path = value::toQString(*href);
        }
    }
    if (!path && field.lovHrefPath) {
        const QString lower = field.lovHrefPath->toLower();
        // The lowercased copy serves only this test, which takes "null" in any letter case as no
        // path; the path used below keeps its own case.
        if (!lower.isEmpty() && lower != QLatin1String("null")) {
            if (isKind(EntityType::local))
                path = *field.lovHrefPath;
            else
                path = net::getLovSearchUrl(appInstance, definition, *field.lovHrefPath);
        }
    }
    return path;
}

std::optional<QString> tokenValue(const QString &token, const EntityDefinition *definition, const QString &fieldName,
                                  const AppInstance *appInstance)
{
    // The selected action is held by the definition, not by the token service, so it is answered
    // here; without a definition there is none.
    if (token.trimmed() == QLatin1String("QV_SELECTED_ACTION"))
        return definition ? value::toOptionalQString(definition->selectedAction) : std::nullopt;
    return session::getDefaultValueOverride(token.trimmed(), appInstance ? appInstance->instanceCode : std::nullopt,
                                                fieldName);
}

Value updateDefaultValueOverride(const FormHeader &header, MenuFormField &field, const Value &recordValue,
                                 const AppInstance *appInstance)
{
    if (!field.defaultValue || !StringExtension::isNotNull(*field.defaultValue))
        return recordValue;
    const QString defaultText = *field.defaultValue;
    // Text holding both brace pairs is a formula, so it must leave here, before the plain-text
    // branch below would write it into the field unfilled.
    if (defaultText.contains(QLatin1String("{{")) && defaultText.contains(QLatin1String("}}")))
        return recordValue;
    const bool always = isAlwaysToken(defaultText);
    const bool token = always || isDefaultToken(defaultText);
    // A stored value wins over a default; only the "_ALWAYS" tokens replace it.
    if (isUsable(recordValue) && !always)
        return recordValue;
    const QString name = field.name.value_or(QString());
    const std::optional<QString> applied =
        token ? tokenValue(defaultText, header.entityDefinition.get(), name, appInstance) : std::optional(defaultText);
    // A token is evaluated once per field object (its value becomes the default), except the
    // "_ALWAYS" ones, which are evaluated at every build.
    if (token && !always && defaultText.trimmed() != QLatin1String("QV_SELECTED_ACTION"))
        field.defaultValue = applied;
    // Reached only when a default applies, and header.fieldTexts must exist by then. A token
    // without a value puts an empty text into the field and answers a null Value.
    header.fieldTexts->setText(field, applied.value_or(QString()));
    header.fieldTexts->setChanged(field);
    return applied ? Value(toStd(*applied)) : Value();
}

} // namespace FormScreenFieldValues
