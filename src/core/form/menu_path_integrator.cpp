/*
 * Turns the value names of an open document into menu form fields. updateEntityDefinition settles
 * on one menu path, reads that path's stored fields and branches: with none stored every name is
 * new, otherwise only the unmatched names are. Both branches end in createFields, which saves its
 * list in one transaction, so a call adds all its new fields or none.
 */
#include "core/form/menu_path_integrator.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenuPathIntegrator, "pontum.form.integrator")

namespace {

// The names follow the iteration order of the value object, and createFields numbers the fields in
// that same order. Form data that is missing or not an object gives an empty list.
QStringList valueNames(const FormHeader &form)
{
    QStringList names;
    if (form.formData && form.formData->is_object()) {
        for (const auto &[key, v] : form.formData->items())
            names << QString::fromStdString(key);
    }
    return names;
}

} // namespace

// The body has no co_await, so it runs through without suspending. The result is false for
// missing, non-object or empty form data, before any lookup is made.
QCoro::Task<bool> MenuPathIntegrator::updateEntityDefinition(std::shared_ptr<FormHeader> form)
{
    if (!form || !form->formData || !form->formData->is_object() || form->formData->empty())
        co_return false;
    std::optional<MenuPath> path;
    // The form's own menu path wins. The entity definition is searched only without one, and then
    // the first match is taken.
    if (form->menuPath)
        path = *form->menuPath;
    else if (form->entityDefinition) {
        auto found = findExistingMenuPathRecords(*form->entityDefinition);
        if (!found.empty())
            path = std::move(found.front());
    }
    if (!path) {
        qCDebug(lcMenuPathIntegrator) << "no menu path to merge the document's fields into";
        co_return false;
    }
    // An answer without a list counts as no stored fields and leads to createAllNewFields.
    const auto stored = LocalDataRepository::getMenuFields<MenuFormField>(path->id).value_or(std::vector<MenuFormField>());
    if (stored.empty())
        co_return createAllNewFields(*form, *path);
    co_return updateExistingFields(stored, *form, *path);
}

// Only the parts the definition holds become search conditions, so a definition with just an
// address searches by path_url alone.
std::vector<MenuPath> MenuPathIntegrator::findExistingMenuPathRecords(const EntityDefinition &definition)
{
    Value values = Value::object();
    if (definition.entityPath)
        values["path_url"] = definition.entityPath->toStdString();
    // A module holding the text "null" is treated like a missing one and does not narrow the
    // search.
    if (definition.entityModule && *definition.entityModule != QLatin1String("null"))
        values["module_api"] = definition.entityModule->toStdString();
    // "No kind" is written as the text "null", but older rows hold NULL: both count.
    if (definition.entityType)
        values["type"] = toValue(definition.entityType).toStdString();
    if (definition.entityPathCode)
        values["path_code"] = definition.entityPathCode->toStdString();
    auto paths = LocalDataRepository::searchRecordsAsObjects<MenuPath>(values, QStringLiteral("menu_path"),
                                                                       Value::object(), true);
    // A definition without a kind puts no "type" condition in the search, so rows of other kinds
    // come back too. They are dropped here, leaving the rows where both kind members are unset.
    if (!definition.entityType)
        std::erase_if(paths, [](const MenuPath &p) { return p.type || p.storedMenuKind; });
    return paths;
}

// An empty list commits an empty transaction and answers true, so a document that brings nothing
// new counts as a success.
bool MenuPathIntegrator::createFields(const QStringList &names, const MenuPath &path)
{
    // One transaction for all names: one commit instead of one per field, and a failed save
    // leaves the path's fields as they were instead of half merged.
    try {
        Transaction tx(DbConnection::instance().database());
        // Steps of ten: three names get 10, 20 and 30. The count starts afresh with each call.
        int sequence = 10;
        for (const QString &name : names) {
            MenuFormField field(name);
            field.menuPathId = path.id;
            field.applicationCode = path.applicationCode;
            field.label = foundation::getCapitalWords(name);
            field.description = field.label;
            field.sequence = sequence;
            field.inputType = InputType::textField;
            sequence += 10;
            const std::optional<Value> saved = LocalDataRepository::save(field, true);
            // A save can fail in two ways without throwing: no answer, or an answer with an
            // "error" key. Both leave before the commit.
            if (!saved || saved->contains("error")) {
                qCWarning(lcMenuPathIntegrator) << "the new field" << name << "was not saved; none of"
                                                << names.size() << "new fields are kept";
                return false;
            }
        }
        tx.commit();
        return true;
    } catch (const std::exception &e) {
        // Whatever std::exception the transaction, a save or the commit throws ends here as false,
        // so callers have one failure path.
        qCWarning(lcMenuPathIntegrator) << "the new fields were not saved:" << e.what();
        return false;
    }
}

bool MenuPathIntegrator::createAllNewFields(const FormHeader &form, const MenuPath &path)
{
    return createFields(valueNames(form), path);
}

bool MenuPathIntegrator::updateExistingFields(const std::vector<MenuFormField> &stored, const FormHeader &form,
                                              const MenuPath &path)
{
    // Names compare exactly: a name that differs in letter case or blanks is a new field.
    // Stored fields whose name the document lacks are kept.
    QStringList newNames;
    // With "id" and "name" stored and "id" and "Name" in the document, only "Name" is passed on.
    for (const QString &name : valueNames(form)) {
        const bool known = std::any_of(stored.begin(), stored.end(),
                                       [&name](const MenuFormField &f) { return f.name == name; });
        if (!known)
            newNames << name;
    }
    return createFields(newNames, path);
}
