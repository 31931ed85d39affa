#include "core/form/menu_path_integrator.h"

#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenuPathIntegrator, "pontum.form.integrator")

namespace {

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

QCoro::Task<bool> MenuPathIntegrator::updateEntityDefinition(std::shared_ptr<FormHeader> form)
{
    if (!form || !form->formData || !form->formData->is_object() || form->formData->empty())
        co_return false;
    std::optional<MenuPath> path;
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
    const auto stored = LocalDataRepository::getMenuFields<MenuFormField>(path->id).value_or(std::vector<MenuFormField>());
    if (stored.empty())
        createAllNewFields(*form, *path);
    else
        updateExistingFields(stored, *form, *path);
    co_return true;
}

std::vector<MenuPath> MenuPathIntegrator::findExistingMenuPathRecords(const EntityDefinition &definition)
{
    Value values = Value::object();
    if (definition.entityPath)
        values["path_url"] = definition.entityPath->toStdString();
    if (definition.entityModule && *definition.entityModule != QLatin1String("null"))
        values["module_api"] = definition.entityModule->toStdString();
    // "No kind" is written as the text "null", but older rows hold NULL: both count.
    if (definition.entityType)
        values["type"] = toValue(definition.entityType).toStdString();
    if (definition.entityPathCode)
        values["path_code"] = definition.entityPathCode->toStdString();
    auto paths = LocalDataRepository::searchRecordsAsObjects<MenuPath>(values, QStringLiteral("menu_path"),
                                                                       Value::object(), true);
    if (!definition.entityType)
        std::erase_if(paths, [](const MenuPath &p) { return p.type || p.storedMenuKind; });
    return paths;
}

void MenuPathIntegrator::createFields(const QStringList &names, const MenuPath &path)
{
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
        // A failed save is logged by the facade; the other names are still saved.
        (void)LocalDataRepository::save(field, true);
    }
}

void MenuPathIntegrator::createAllNewFields(const FormHeader &form, const MenuPath &path)
{
    createFields(valueNames(form), path);
}

void MenuPathIntegrator::updateExistingFields(const std::vector<MenuFormField> &stored, const FormHeader &form,
                                              const MenuPath &path)
{
    // Names compare exactly: a name that differs in letter case or blanks is a new field.
    // Stored fields whose name the document lacks are kept.
    QStringList newNames;
    for (const QString &name : valueNames(form)) {
        const bool known = std::any_of(stored.begin(), stored.end(),
                                       [&name](const MenuFormField &f) { return f.name == name; });
        if (!known)
            newNames << name;
    }
    createFields(newNames, path);
}
