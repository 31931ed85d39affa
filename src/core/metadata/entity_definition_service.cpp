/*
 * Wraps one entity definition in a service, looks up the definition stored under its entity path,
 * and renders the holder classes as text. The constructor settles which definition is used and
 * then gives the same shared object to the repository. The lookup takes only the path from it and
 * hands back a separate object, so the service's own definition stays unchanged. The field name
 * listing works alone, on whatever definition it is passed.
 */
#include "core/metadata/entity_definition_service.h"

#include "core/foundation/capital_words.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"

namespace {

std::shared_ptr<EntityDefinition> definitionFor(const std::optional<QString> &entityPath,
                                                const std::optional<QString> &entityModule,
                                                std::optional<EntityType> entityType,
                                                std::shared_ptr<EntityDefinition> given)
{
    std::shared_ptr<EntityDefinition> definition = std::move(given);
    if (!definition) {
        EntityDefinition::Params params;
        params.entityPath = entityPath;
        params.entityModule = entityModule;
        params.entityType = entityType;
        params.entityHierarchyType = EntityHierarchyType::parent;
        definition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
    }
    // A given definition is changed in place, so every holder of it sees the new name, which comes
    // from the path argument even if the definition has another path. Its own path, module and
    // type stay as they were.
    definition->entityName = foundation::getCapitalWords(entityPath);
    return definition;
}

QString definitionTextOf(const std::shared_ptr<EntityDefinition> &definition)
{
    return definition ? definition->toString() : QStringLiteral("null");
}

} // namespace

QString EntityDefinitionRepository::toString() const
{
    return QStringLiteral("EntityDefinitionRepository{entityDefinition: ") + definitionTextOf(entityDefinition) +
           QLatin1Char('}');
}

// Members are initialised in declaration order, so the definition is ready before the repository
// copies the pointer. Without this-> the name would mean the parameter, already moved from and
// null.
EntityDefinitionService::EntityDefinitionService(const std::optional<QString> &entityPath,
                                                 const std::optional<QString> &entityModule,
                                                 std::optional<EntityType> entityType,
                                                 std::shared_ptr<EntityDefinition> entityDefinition)
    : entityDefinition(definitionFor(entityPath, entityModule, entityType, std::move(entityDefinition))),
      entityDefinitionRepository(this->entityDefinition)
{
}

QCoro::Task<std::shared_ptr<EntityDefinition>> EntityDefinitionService::getEntityDefinition() const
{
    if (!entityDefinition || !entityDefinition->entityPath)
        co_return std::shared_ptr<EntityDefinition>();
    // Copied before the await, after which this function reads nothing more from the service.
    const QString path = *entityDefinition->entityPath;
    const std::shared_ptr<MenuPath> menuPath = co_await metadata::getMenuPathFromEntityPath(path);
    if (!menuPath || !menuPath->entityDefinition)
        co_return std::shared_ptr<EntityDefinition>();
    // The menu path comes with its form fields; the definition is the one a search or form is
    // built from, so it carries them too (a copy: the cached menu path stays as it was read).
    auto definition = std::make_shared<EntityDefinition>(*menuPath->entityDefinition);
    // Fields stored with the definition win. If both lists are empty, formFields stays as it was,
    // possibly null.
    if ((!definition->formFields || definition->formFields->isEmpty()) && !menuPath->formFields.isEmpty())
        definition->formFields = std::make_shared<EntityDefinition::FieldList>(menuPath->formFields);
    co_return definition;
}

QString EntityDefinitionService::toString() const
{
    return QStringLiteral("EntityDefinitionService{entityDefinition: ") + definitionTextOf(entityDefinition) +
           QStringLiteral(", entityDefinitionRepository: ") + entityDefinitionRepository.toString() + QLatin1Char('}');
}

namespace metadata {

QStringList getEntityElementNames(const EntityDefinition *definition)
{
    QStringList names;
    if (!definition || !definition->formFields)
        return names;
    for (const auto &field : std::as_const(*definition->formFields)) {
        if (!field)
            continue;
        if (field->isNotPosted.value_or(false) && !field->isPrimaryKey.value_or(false))
            continue;
        // A field without a name still adds an empty string, so the result can hold blanks.
        names.append(field->name.value_or(QString()));
    }
    return names;
}

} // namespace metadata
