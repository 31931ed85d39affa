#include "core/form/menu_path_forms.h"

#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/record_reads.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenuPathForms, "pontum.form.menupath")

namespace {

// A stored definition arrives as its JSON text, or already decoded in a form's values.
EntityDefinition definitionOf(const Value &stored)
{
    if (stored.is_object()) {
        const Value *entity = value::find(stored, "entity");
        return entity ? EntityDefinition::fromMap(*entity) : EntityDefinition::fromMap(stored);
    }
    return EntityDefinition::fromString(stored.is_string() ? std::optional(value::toQString(stored)) : std::nullopt);
}

} // namespace

namespace MenuPathForms {

QCoro::Task<bool> deleteFieldsFromEntityDefinition(Value formFieldRow)
{
    const std::optional<QString> name = value::textAt(formFieldRow, "name");
    // A snapshot: forms opened or closed meanwhile do not disturb the walk.
    const QList<std::shared_ptr<FormHeader>> forms = CacheState::instance().allActiveOpenForms.values();
    bool allStored = true;
    for (const std::shared_ptr<FormHeader> &form : forms) {
        if (!form || !form->entityDefinition || form->entityDefinition->entityPath != QStringLiteral("menu_path")
            || !form->formData)
            continue;
        Value &values = *form->formData;
        const Value *stored = value::find(values, "entity_definition");
        const Value *id = value::find(values, "id");
        if (!stored || stored->is_null())
            continue;
        if (!id || !id->is_number_integer())
            throw RecordTypeError("an open menu_path form has no integer id");

        EntityDefinition definition = definitionOf(*stored);
        auto kept = std::make_shared<EntityDefinition::FieldList>();
        QStringList names;
        if (definition.formFields) {
            for (const auto &field : *definition.formFields) {
                if (!field || field->name == name || (field->name && names.contains(*field->name)))
                    continue;
                names << field->name.value_or(QString());
                kept->append(field);
            }
        }
        definition.formFields = kept;
        const QString text = definition.entityForDb();
        // Only the definition column is written, so nothing else of the path changes.
        Value row = Value::object();
        row["id"] = *id;
        row["entity_definition"] = text.toStdString();
        if (!LocalDataRepository::saveEntity<MenuPath>(row)) {
            // The open form keeps the fields it shows, and the caller hears of the failure.
            qCWarning(lcMenuPathForms) << "the reduced field list of menu path" << id->dump().c_str()
                                            << "was not stored";
            allStored = false;
            continue;
        }
        values["entity_definition"] = stored->is_string() ? Value(text.toStdString()) : value::parse(text).value_or(Value());
    }
    co_return allStored;
}

} // namespace MenuPathForms
