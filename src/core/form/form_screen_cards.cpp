/*
 * Builds the card for one record field: it looks up the value, drops fields hidden for the back
 * end, tries the button kinds, and otherwise settles an input type, a default and a lookup path
 * for a field control. A caller asks usesFieldDetails which of the two builders fits; one leans on
 * the field's metadata, the other derives type and label from the key and fills the caller's
 * controllers. Both builders change the field and the header passed in, so a build has lasting
 * effects and a later build of the same field starts from what the earlier one stored.
 */
#include "core/form/form_screen_cards.h"

#include "core/document/form_header.h"
#include "core/form/form_screen_field_values.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

namespace {

// Compared with case, which is why PascalCase and camelCase spellings are both listed: "CreatedBy"
// and "createdBy" match, "created_by" does not. Both builders make a listed field read-only.
const QStringList &auditFields()
{
    static const QStringList names{
        QStringLiteral("CreationDate"),   QStringLiteral("CreatedBy"),      QStringLiteral("LastUpdateDate"),
        QStringLiteral("LastUpdatedBy"),  QStringLiteral("LastChangeDateTime"), QStringLiteral("creationDate"),
        QStringLiteral("createdBy"),      QStringLiteral("lastUpdateDate"), QStringLiteral("lastUpdatedBy"),
        QStringLiteral("lastChangeDateTime")};
    return names;
}

bool cardIsSapKind(std::optional<EntityType> kind)
{
    return kind == EntityType::sapHana || kind == EntityType::sapHanaCloud || kind == EntityType::sapHanaCloudSimilar;
}

// Empty when the header has no definition or the definition names no type. Comparing an empty kind
// with a concrete type is false, so such a header gets neither the SAP nor the ServiceNow buttons.
std::optional<EntityType> cardKindOf(const FormHeader &header)
{
    return header.entityDefinition ? header.entityDefinition->entityType : std::nullopt;
}

// The first field registered under a name stays, so building the same card again does not lengthen
// the list. Names compare as optionals: two fields without a name count as the same field.
void registerField(FormHeader &header, const std::shared_ptr<MenuFormField> &field)
{
    if (!header.formFields)
        header.formFields = std::make_shared<FormHeader::Fields>();
    for (const auto &known : *header.formFields)
        if (known && known->name == field->name)
            return;
    header.formFields->push_back(field);
}

QString entityPathFor(const FormHeader &header, const FormTabTitle &tab)
{
    return header.entityPath ? *header.entityPath : tab.key;
}

QString cardTextOf(const Value &value)
{
    return FormScreenFieldValues::isUsable(value) ? value::toQString(value) : QString();
}

// A select list counts only as an object with at least one entry; an absent value, an array or an
// empty object all answer false.
bool cardHasEntries(const std::optional<Value> &values)
{
    return values && values->is_object() && !values->empty();
}

bool cardHasEntries(const std::shared_ptr<Value> &values)
{
    return values && values->is_object() && !values->empty();
}

// The button kinds shared by both cards; answers true when the card became buttons.
bool asButtons(FieldCard &card, const QString &key, const Value *value, const FormHeader &header,
               bool attachmentsAreLinks)
{
    const QString lower = key.toLower();
    const bool linkKey = lower == QLatin1String("links") || key == QLatin1String("FileUrl")
        || (attachmentsAreLinks && lower == QLatin1String("attachments"));
    // The order of the tests decides: an object under "links" on a ServiceNow form becomes link
    // buttons, not reference buttons. Case is ignored for "links" and "attachments" alone, so
    // "LINKS" matches and "fileurl" does not.
    if (linkKey && value && !value->is_null()) {
        card.kind = FieldCard::Kind::linkButtons;
        card.value = *value;
        return true;
    }
    // Unlike the other two kinds, a navigation property becomes a button even when the record
    // holds no value for it; the card then carries a null value.
    if (key.startsWith(QLatin1String("to_")) && cardIsSapKind(cardKindOf(header))) {
        card.kind = FieldCard::Kind::sapLinkButtons;
        card.value = value ? *value : Value();
        return true;
    }
    if (value && value->is_object() && cardKindOf(header) == EntityType::serviceNow) {
        card.kind = FieldCard::Kind::referenceButtons;
        card.value = *value;
        return true;
    }
    return false;
}

} // namespace

namespace FormScreenCards {

bool usesFieldDetails(const FormHeader &header, const FormTabTitle &tab)
{
    const EntityDefinition *definition = header.entityDefinition.get();
    return definition && definition->formFields && definition->formFields->size() > 1
        && tab.title != QLatin1String("Actions");
}

QString controllerKey(const FormTabTitle &tab, const QString &fieldName)
{
    return QStringLiteral("text-controller-") + tab.title + QStringLiteral("-tcn-") + fieldName;
}

const Value *findValue(const Value &record, const QString &key)
{
    if (const Value *v = value::find(record, toStd(key)))
        return v;
    // For "cost_center" the keys tried are "cost_center", "CostCenter" and "costCenter", and the
    // first hit ends the search.
    const QString pascal = StringExtension::snakeToPascalCase(key);
    if (const Value *v = value::find(record, toStd(pascal)))
        return v;
    QString camel = pascal;
    // Indexing the first character of an empty string is out of range, so an empty key is left as
    // it is.
    if (!camel.isEmpty())
        camel[0] = camel[0].toLower();
    return value::find(record, toStd(camel));
}

FieldCard withFieldDetails(const Value &record, FormHeader &header, std::shared_ptr<MenuFormField> field,
                           const FormTabTitle &tab, const AppInstance *appInstance)
{
    FieldCard card;
    if (!field)
        return FieldCard{.kind = FieldCard::Kind::nothing};
    const QString key = field->name.value_or(QString());
    card.name = key;
    card.field = field;
    // Registered before the hidden test, so a hidden field is still in the header's list. The
    // builder without field details registers only after its hidden and button tests.
    registerField(header, field);
    const Value *found = findValue(record, key);
    const Value value = found ? *found : Value();
    if (CommonUtils::hideField(key, cardKindOf(header))) {
        card.kind = FieldCard::Kind::nothing;
        return card;
    }
    // An unset isReadonly counts as editable. The result goes to the card alone; the field keeps
    // its own flag here.
    card.isReadonly = header.formViewMode == FormViewMode::readOnly || field->isReadonly == true
        || auditFields().contains(key);
    // Button cards leave early: they carry name, field, value and the read-only flag, but no
    // label, input type or entity path.
    if (asButtons(card, key, found, header, true))
        return card;
    card.entityPath = entityPathFor(header, tab);
    const EntityDefinition *definition = header.entityDefinition.get();
    const std::optional<Value> selectValues =
        FormScreenFieldValues::checkIfSelectInput(key, appInstance, definition, field.get());
    if (!cardHasEntries(field->selectList) && !cardHasEntries(selectValues)) {
        // Guessed only when the metadata names no type, and then kept in the field, so the next
        // build skips the guess. "StartDate" becomes a date and "StartDateTime" a dateTime. The
        // length tests shut out the bare words: "date" has 4 characters and "datetime" 8, so
        // neither passes.
        if (!field->inputType) {
            const QString lower = key.toLower();
            if (key.size() > 4 && lower.endsWith(QLatin1String("date")))
                field->inputType = InputType::date;
            else if (key.size() > 8 && lower.endsWith(QLatin1String("datetime")))
                field->inputType = InputType::dateTime;
            else if (MenuFormField::flagColumnNames().contains(key.trimmed()) || key == QLatin1String("enable_flag"))
                field->inputType = InputType::checkBox;
            else
                field->inputType = InputType::textField;
        }
    } else if (!cardHasEntries(field->selectList)) {
        // The field gets its own copy of the values looked up. A list it already has is not
        // overwritten.
        field->selectList = std::make_shared<Value>(*selectValues);
        field->inputType = InputType::select;
    } else {
        field->inputType = InputType::select;
    }
    // Needs the input type settled above, as the lookup path is asked for these two types only.
    if (field->inputType == InputType::defferedSelect || field->inputType == InputType::textField)
        card.lovPath = FormScreenFieldValues::checkDeferredSelectInput(appInstance, record, definition, *field);
    // From here on the card shows this result and not the raw record value.
    const Value shown = FormScreenFieldValues::updateDefaultValueOverride(header, *field, value, appInstance);
    if (field->inputType == InputType::select && !cardHasEntries(selectValues))
        field->inputType = InputType::textField;
    card.value = shown;
    card.valueText = cardTextOf(shown);
    card.label = field->label.value_or(QString());
    card.inputType = field->inputType;
    card.isRequired = field->isRequired == true;
    card.isHidden = field->isHidden == true;
    card.maxLength = field->maxLength;
    card.selectList = field->selectList;
    card.kind = header.formViewMode == FormViewMode::noFormReadOnly ? FieldCard::Kind::plainText
                                                                    : FieldCard::Kind::control;
    return card;
}

FieldCard withoutFieldDetails(const Value &record, FormHeader &header, std::shared_ptr<MenuFormField> field,
                              const FormTabTitle &tab, const AppInstance *appInstance, Controllers &controllers,
                              int position)
{
    FieldCard card;
    // A record that is not an object counts as having no keys, so each position gives an empty
    // card. With 3 keys, positions 0 to 2 are built and position 3 is not.
    const qsizetype keyCount = record.is_object() ? static_cast<qsizetype>(record.size()) : 0;
    if (!field || position >= keyCount)
        return FieldCard{.kind = FieldCard::Kind::nothing};
    const QString key = field->name.value_or(QString());
    card.name = key;
    card.field = field;
    const Value *found = findValue(record, key);
    Value value = found ? *found : Value();
    if (CommonUtils::hideField(key, cardKindOf(header))) {
        card.kind = FieldCard::Kind::nothing;
        return card;
    }
    const QString ctrlKey = controllerKey(tab, key);
    // One controller per tab title and field name is reused across builds, so a control bound to
    // it earlier keeps seeing the text set below.
    if (!controllers.contains(ctrlKey))
        controllers.insert(ctrlKey, std::make_shared<TextController>());
    card.textController = controllers.value(ctrlKey);
    card.isReadonly = auditFields().contains(key);
    // Set ahead of the button test because link buttons keep it; the resets below clear it for the
    // other kinds.
    if (tab.title == QLatin1String("Actions"))
        card.buttonKind = QStringLiteral("action");
    if (asButtons(card, key, found, header, false)) {
        if (card.kind != FieldCard::Kind::linkButtons)
            card.buttonKind.reset();
        return card;
    }
    card.buttonKind.reset();
    card.entityPath = entityPathFor(header, tab);
    const EntityDefinition *definition = header.entityDefinition.get();
    std::optional<Value> selectValues = FormScreenFieldValues::checkIfSelectInput(key, appInstance, definition, nullptr);
    // Worked out afresh at each build and written over the type stored in the field. The rules
    // differ from the card with field details: "StartTime" ends in "time" and has more than 4
    // characters, so it is a dateTime here, while the other guess does not look for that ending.
    InputType kind = InputType::textField;
    const QString lower = key.toLower();
    if (cardHasEntries(selectValues))
        kind = InputType::select;
    else if (key.size() > 4 && lower.endsWith(QLatin1String("date")))
        kind = InputType::date;
    else if (key.size() > 4 && lower.endsWith(QLatin1String("time")))
        kind = InputType::dateTime;
    else if (MenuFormField::flagColumnNames().contains(key.trimmed()) || key == QLatin1String("enable_flag"))
        kind = InputType::checkBox;
    field->inputType = kind;
    field->isReadonly = card.isReadonly;
    // The card's label is read from here without a check further down, so this assignment has to
    // come first.
    field->label = foundation::getCapitalWords(key);
    registerField(header, field);
    // A default fills a field the record holds no value for; a stored value is replaced only by an
    // "_ALWAYS" token, which says so, and which is worked out again at every build (as on the card
    // with field details). Any other token is worked out once: its value becomes the default.
    const bool always = field->defaultValue && FormScreenFieldValues::isAlwaysToken(*field->defaultValue);
    // A default holding both "{{" and "}}" is not applied, and the record's value stays. A plain
    // default "5" on a field without a usable value marks the field changed and puts "5" into the
    // controller and the card.
    if (field->defaultValue && StringExtension::isNotNull(*field->defaultValue)
        && !(field->defaultValue->contains(QLatin1String("{{")) && field->defaultValue->contains(QLatin1String("}}")))
        && (always || !FormScreenFieldValues::isUsable(value))) {
        std::optional<QString> shown = field->defaultValue;
        if (FormScreenFieldValues::isDefaultToken(*field->defaultValue)) {
            shown = FormScreenFieldValues::tokenValue(*field->defaultValue, definition, key, appInstance);
            if (!always)
                field->defaultValue = shown;
        }
        header.fieldTexts->setChanged(*field);
        value = shown ? Value(toStd(*shown)) : Value();
    }
    if (cardHasEntries(field->selectList))
        selectValues = *field->selectList;
    if (kind == InputType::textField || kind == InputType::defferedSelect)
        card.lovPath = FormScreenFieldValues::checkDeferredSelectInput(appInstance, record, definition, *field);
    // A null value leaves the controller's present text alone instead of clearing it.
    if (!value.is_null())
        card.textController->setText(value::toQString(value));
    card.value = value;
    card.valueText = cardTextOf(value);
    card.label = *field->label;
    card.inputType = kind;
    card.selectList = selectValues ? std::make_shared<Value>(*selectValues) : nullptr;
    card.kind = FieldCard::Kind::control;
    return card;
}

} // namespace FormScreenCards
