#pragma once

#include <QString>

class EntityDefinition;

// The title of a search form and of its result pages: the definition's name, else its path, in
// capital words; for the SAP kinds only the part after the last "/", without its leading "A ".
[[nodiscard]] QString searchTitleOf(const EntityDefinition &definition);
