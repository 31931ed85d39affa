#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class EntityDefinition;

// A holder of a service's definition; it has no operations of its own.
class EntityDefinitionRepository {
public:
    explicit EntityDefinitionRepository(std::shared_ptr<EntityDefinition> definition)
        : entityDefinition(std::move(definition))
    {
    }
    [[nodiscard]] QString toString() const;

    std::shared_ptr<EntityDefinition> entityDefinition;
};

// The definition of a screen's entity, and the definition stored with the entity path's local
// menu path.
class EntityDefinitionService {
public:
    // Without a definition a new parent definition of the path, module and kind is made. Either
    // way the definition's name becomes the capitalised words of the entity path.
    EntityDefinitionService(const std::optional<QString> &entityPath, const std::optional<QString> &entityModule,
                            std::optional<EntityType> entityType,
                            std::shared_ptr<EntityDefinition> entityDefinition = nullptr);

    // The definition stored with the local menu path of this service's entity path; null when the
    // service has no definition or path, or no such menu path exists.
    [[nodiscard]] QCoro::Task<std::shared_ptr<EntityDefinition>> getEntityDefinition() const;

    [[nodiscard]] QString toString() const;

    std::shared_ptr<EntityDefinition> entityDefinition;
    EntityDefinitionRepository entityDefinitionRepository;
};

namespace metadata {

// Names of the fields an entity posts, in form order: a not-posted field is left out unless it
// is a primary key. Empty without a definition or fields.
[[nodiscard]] QStringList getEntityElementNames(const EntityDefinition *definition);

} // namespace metadata
