#include "core/form/form_screen_save.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/common_utils_colors.h"

#include <QHash>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The count N and the referenced field of a default "N{{field}}"; absent when it is not one.
struct DerivedDefault {
    int count = 0;
    QString reference;
};

std::optional<DerivedDefault> derivedDefaultOf(const MenuFormField &field)
{
    if (!field.defaultValue || !field.defaultValue->contains(QLatin1String("{{")))
        return std::nullopt;
    const QStringList pieces = field.defaultValue->split(QStringLiteral("{{"));
    bool ok = false;
    const int count = pieces.first().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    QString reference = pieces.last();
    reference.remove(QStringLiteral("}}"));
    return DerivedDefault{count, reference.trimmed()};
}

// The count-th piece (from 1) of the text split at its separator; absent without a separator or
// when the count is out of range.
std::optional<QString> pieceOf(const Value &value, int count)
{
    const QString text = value::toQString(value);
    const std::optional<QString> separator = shell::getSeparator(text);
    if (!separator)
        return std::nullopt;
    const QStringList pieces = text.split(*separator);
    if (count < 1 || count > pieces.size())
        return std::nullopt;
    return pieces.at(count - 1);
}

bool hasValue(const Value *value)
{
    return value && !value->is_null() && StringExtension::isNotNull(value::toQString(*value));
}

// True when the field is required, posted, and neither its text nor the data hold a value.
bool isMissing(const MenuFormField &field, const FormHeader &document)
{
    if (field.isRequired != true || field.isNotPosted == true)
        return false;
    if (StringExtension::isNotNull(document.fieldTexts->text(field)))
        return false;
    const Value *data = document.formData.get();
    const Value *value = data && field.name ? value::find(*data, toStd(*field.name)) : nullptr;
    return !hasValue(value);
}

void collectMissing(const FormHeader &document, QStringList &missing)
{
    if (!document.formFields)
        return;
    for (const auto &field : *document.formFields)
        if (field && isMissing(*field, document))
            missing.append(field->name.value_or(QString()));
}

// The fields a line nobody looked at yet (see FormHeader::formLines) could miss: its document
// would give it a field per key of its item, the tab's own where the tab has one, whose text is the
// item's value or else the field's default. So a required, posted field of the tab without a
// default is missing where the item holds the key with no value. Answered once per check, not
// per line: 10,000 lines of 27 keys each were otherwise held against every field of the tab.
std::vector<std::pair<std::string, QString>> requiredWithoutDefault(const FormHeader &tab)
{
    std::vector<std::pair<std::string, QString>> names;
    const EntityDefinition *definition = tab.entityDefinition.get();
    if (!definition || !definition->formFields)
        return names;
    // The line takes the last field of a name (LineHeaders), so a later one decides.
    QHash<QString, std::shared_ptr<MenuFormField>> byName;
    for (const auto &field : *definition->formFields)
        if (field && field->name)
            byName.insert(*field->name, field);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const MenuFormField &field = *it.value();
        if (field.isRequired == true && field.isNotPosted != true
            && !StringExtension::isNotNull(field.defaultValue.value_or(QString())))
            names.emplace_back(toStd(it.key()), it.key());
    }
    return names;
}

void collectMissingOfItem(const std::vector<std::pair<std::string, QString>> &required, const Value &item,
                          QStringList &missing)
{
    if (!item.is_object())
        return;
    // In the item's own order, as the line's fields would stand.
    for (auto it = item.begin(); it != item.end(); ++it)
        for (const auto &[key, name] : required)
            if (key == it.key() && !hasValue(&it.value()))
                missing.append(name);
}

void collectMissingWithLines(const FormHeader &document, QStringList &missing)
{
    collectMissing(document, missing);
    if (!document.formLines)
        return;
    const Value *items = document.formData ? value::find(*document.formData, "items") : nullptr;
    std::optional<std::vector<std::pair<std::string, QString>>> required;
    for (std::size_t i = 0; i < document.formLines->size(); ++i) {
        if (const std::shared_ptr<FormHeader> &line = (*document.formLines)[i]) {
            collectMissing(*line, missing);
        } else if (document.lineMaker && items && items->is_array() && i < items->size()) {
            if (!required)
                required = requiredWithoutDefault(document);
            if (!required->empty())
                collectMissingOfItem(*required, (*items)[i], missing);
        }
    }
}

} // namespace

namespace FormScreenSave {

void deriveFieldValues(FormHeader &document)
{
    const EntityDefinition *definition = document.entityDefinition.get();
    if (!definition || !definition->formFields || !document.formData || !document.formData->is_object())
        return;
    Value &data = *document.formData;
    const bool recordChanges = document.formViewMode != FormViewMode::create && document.changedData;
    const std::string path = toStd(document.entityPath.value_or(QString()));
    for (const auto &field : *definition->formFields) {
        if (!field || !field->name)
            continue;
        const std::optional<DerivedDefault> derived = derivedDefaultOf(*field);
        if (!derived)
            continue;
        const std::string name = toStd(*field->name);
        const std::string reference = toStd(derived->reference);
        if (data.contains(reference)) {
            if (const std::optional<QString> piece = pieceOf(data[reference], derived->count)) {
                data[name] = toStd(*piece);
                if (recordChanges)
                    (*document.changedData)[name] = toStd(*piece);
            }
            continue;
        }
        Value *items = data.contains("items") ? &data["items"] : nullptr;
        if (!items || !items->is_array())
            continue;
        for (std::size_t i = 0; i < items->size(); ++i) {
            Value &line = (*items)[i];
            if (!line.is_object() || !line.contains(reference))
                continue;
            const std::optional<QString> piece = pieceOf(line[reference], derived->count);
            if (!piece)
                continue;
            line[name] = toStd(*piece);
            if (recordChanges) {
                Value &byPath = (*document.changedData)[path];
                if (!byPath.is_object())
                    byPath = Value::object();
                Value &row = byPath[std::to_string(i)];
                if (!row.is_object())
                    row = Value::object();
                row[name] = toStd(*piece);
            }
        }
    }
}

QStringList missingMandatoryFields(const FormHeader &document)
{
    QStringList missing;
    collectMissingWithLines(document, missing);
    if (document.childForms)
        for (const auto &[key, child] : *document.childForms)
            if (child)
                collectMissingWithLines(*child, missing);
    return missing;
}

QString missingFieldsQuestion(const QStringList &missingFields)
{
    return QStringLiteral("Below fields are missing : \n[") + missingFields.join(QStringLiteral(", "))
        + QStringLiteral("]\n\nDo you want to proceed with the save ?");
}

SaveRoad chooseSaveRoad(const FormHeader &document, bool isCloud, bool isNewForm)
{
    const EntityDefinition *definition = document.entityDefinition.get();
    if (!definition)
        return SaveRoad::notSaved;
    if (definition->entityType == EntityType::local)
        return isNewForm ? SaveRoad::newLocal : SaveRoad::local;
    if (isCloud || CommonUtils::entityHasRestData(definition->entityType))
        return SaveRoad::cloud;
    return SaveRoad::notSaved;
}

std::optional<UpdateFormHeaderEvent> prepareSave(FormHeader &document, SaveRoad road, const QDateTime &now)
{
    switch (road) {
    case SaveRoad::notSaved:
        return std::nullopt;
    case SaveRoad::newLocal: {
        auto changed = std::make_shared<Value>(Value::object());
        if (document.formData && document.formData->is_object())
            for (auto it = document.formData->begin(); it != document.formData->end(); ++it)
                (*changed)[it.key()] = it.value();
        document.changedData = std::move(changed);
        break;
    }
    case SaveRoad::cloud:
    case SaveRoad::local:
        break;
    }
    // Stamped on every road: the stamp tells this save from the ones before it; a local save that
    // resent the previous stamp (or none) could not be told from the save before it.
    document.updateRequestedAt = now;
    return UpdateFormHeaderEvent{road, now};
}

QString notSavedMessage()
{
    return QStringLiteral("This document cannot be saved here");
}

} // namespace FormScreenSave
