/*
 * Applies one change to every stored form field of an application whose name meets a condition.
 * The two public runs check their input and then give the shared walk a callback that edits a
 * field and returns the row to store. The walk reads the paths and their fields, does the
 * matching, stores the rows and counts. Fields are stored one at a time, so a refused one does not
 * undo the others.
 */
#include "core/admin/bulk_field_attributes.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/value.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QLoggingCategory>

#include <functional>

Q_LOGGING_CATEGORY(lcBulkFields, "pontum.admin.bulkfields")

namespace {

using FieldFlag = std::optional<bool> MenuFormField::*;

// The flag a "make" action switches on; none for every other action.
FieldFlag flagOf(EntityFormFieldActionValue value)
{
    using V = EntityFormFieldActionValue;
    // The result is a pointer to a member, not to a flag of one field, so it is chosen once and
    // applied to each field the walk finds. The null of the default case tests false.
    switch (value) {
    case V::readOnly: return &MenuFormField::isReadonly;
    case V::required: return &MenuFormField::isRequired;
    case V::hidden: return &MenuFormField::isHidden;
    case V::isRequiredInSearch: return &MenuFormField::isRequiredInSearch;
    case V::notPosted: return &MenuFormField::isNotPosted;
    case V::notCopied: return &MenuFormField::isNotCopied;
    case V::inTransient: return &MenuFormField::isIntransient;
    default: return nullptr;
    }
}

// Text of blanks alone counts as missing, but the text is not trimmed for the caller, so blanks
// around a field name take part in the matching. The second argument completes the message, as in
// "No field name is given".
void require(const QString &text, const char *what)
{
    if (text.trimmed().isEmpty())
        throw BulkFieldAttributes::MissingInput(std::string("No ") + what + " is given");
}

// Stores one changed field; false (and logged) when the database refused it.
bool store(const Value &row)
{
    // The save gets its own copy, so the row still has its name and path for the log line below.
    Value written = row;
    // Only an object without an "error" entry counts as stored; no result at all is a refusal too.
    const std::optional<Value> saved = LocalDataRepository::saveEntity<MenuFormField>(written, std::nullopt, false);
    if (saved && saved->is_object() && !saved->contains("error"))
        return true;
    qCWarning(lcBulkFields).noquote() << "the field" << value::toQString(row.value("name", Value())) << "of path"
                                      << value::toQString(row.value("menu_path_id", Value())) << "was not stored:"
                                      << (saved ? value::toQString(saved->value("error", Value())) : QStringLiteral("refused"));
    return false;
}

// Walks the application's paths (only the one at `pathUrl` when given), changes every field whose
// name meets the condition with `change`, and stores it. Each path is visited once.
BulkFieldAttributes::Outcome walk(const QString &applicationCode, const std::optional<QString> &pathUrl,
                                  const QString &fieldName, SelectCriteriaType condition,
                                  const std::function<Value(MenuFormField &)> &change)
{
    using Q = MenuPathQuery;
    Q query{Q::Condition::equals(Q::Column::applicationCode, Value(applicationCode.toStdString()))};
    // Without a usable URL the query keeps only the application condition and covers all of its
    // paths.
    if (pathUrl && StringExtension::isNotNull(*pathUrl))
        query.where(Q::Condition::equals(Q::Column::pathUrl, Value(pathUrl->toStdString())));
    query.orderBy(Q::Column::id);
    const std::optional<std::vector<MenuPath>> paths = MenuPathRepository::tryFind(query);
    // An absent result means the read failed and ends the run, whereas an empty list is a valid
    // answer that returns zero counts.
    if (!paths)
        throw std::runtime_error("The menu paths of " + applicationCode.toStdString() + " could not be read");

    BulkFieldAttributes::Outcome outcome;
    int refused = 0;
    for (const MenuPath &path : *paths) {
        std::optional<std::vector<MenuFormField>> fields = MenuPathRepository::getMenuFields(path.id);
        if (!fields)
            continue;
        // Kept per path, so a path with three matching fields adds three to the fields but one to
        // the paths.
        bool matched = false;
        for (MenuFormField &field : *fields) {
            if (!BulkFieldAttributes::nameMatches(field.name.value_or(QString()), fieldName, condition))
                continue;
            matched = true;
            // The callback edits the field in place and returns its row; a refusal is only
            // counted, so the walk goes on to the remaining fields.
            if (store(change(field)))
                ++outcome.fields;
            else
                ++refused;
        }
        if (matched)
            ++outcome.paths;
    }
    // Raised after the last path, so every match has been tried. With 2 refused and 8 stored the
    // text begins "2 of 10 matching fields"; the caller gets this error instead of the outcome.
    if (refused > 0)
        throw std::runtime_error(QStringLiteral("%1 of %2 matching fields could not be stored")
                                     .arg(refused)
                                     .arg(refused + outcome.fields)
                                     .toStdString());
    return outcome;
}

} // namespace

// With the text "Id", EndsWith accepts "CustomerId" but not "Customerid". The walk passes a field
// without a name as empty text. An unsupported condition matches nothing, so it cannot change
// fields by accident.
bool BulkFieldAttributes::nameMatches(const QString &name, const QString &text, SelectCriteriaType condition)
{
    switch (condition) {
    case SelectCriteriaType::Equal: return name == text;
    case SelectCriteriaType::StartsWith: return name.startsWith(text);
    case SelectCriteriaType::EndsWith: return name.endsWith(text);
    case SelectCriteriaType::Contains: return name.contains(text);
    default: return false;
    }
}

BulkFieldAttributes::Outcome BulkFieldAttributes::updateFieldAttributes(const QString &applicationCode,
                                                                        EntityFormFieldActionValue value,
                                                                        const QString &fieldName,
                                                                        const std::optional<QString> &pathUrl,
                                                                        SelectCriteriaType condition)
{
    // Both checks come before the walk, so missing input throws before the database is read.
    require(applicationCode, "application code");
    require(fieldName, "field name");
    const FieldFlag flag = flagOf(value);
    // The flag can only be switched on here, not off. For an action without a flag the matching
    // fields are still stored and counted, with nothing set on them.
    return walk(applicationCode, pathUrl, fieldName, condition, [flag](MenuFormField &field) {
        if (flag)
            field.*flag = true;
        return field.toMapFromEntity();
    });
}

BulkFieldAttributes::Outcome BulkFieldAttributes::createHrefSelectForFields(
    const QString &applicationCode, const QString &fieldName, const std::optional<QString> &lovHrefPath,
    SelectCriteriaType condition, const QString &selectPathCode, const std::optional<QString> &selectPathCodeFieldLabel,
    const QString &selectPathCodeFieldName)
{
    require(applicationCode, "application code");
    require(fieldName, "field name");
    require(selectPathCode, "select path code");
    require(selectPathCodeFieldName, "select path code field name");
    // Capturing by reference holds because the walk calls the callback only before it returns. The
    // absent URL makes the run cover every path of the application.
    return walk(applicationCode, std::nullopt, fieldName, condition, [&](MenuFormField &field) {
        // An absent path, like an absent label below, replaces the field's earlier one with empty
        // text.
        field.lovHrefPath = lovHrefPath.value_or(QString());
        field.selectPathCode = selectPathCode;
        field.inputType = InputType::defferedSelect;
        field.isReadonly = true;
        field.selectPathCodeFieldName = selectPathCodeFieldName;
        field.selectPathCodeFieldLabel = selectPathCodeFieldLabel.value_or(QString());
        field.selectOtherFieldMappings.reset();
        // The row is a snapshot of the field, so it is taken after the last assignment; a field
        // set later would not reach the database.
        Value row = field.toMapFromEntity();
        // The row leaves out empty mappings, which would keep the stored ones: clear them outright.
        row["select_other_field_mappings"] = nullptr;
        return row;
    });
}
