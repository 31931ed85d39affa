#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class EntityDefinition;
class MenuFormField;
class MenuPath;

// The open business document: its values, its line documents, its fields and what it is a
// form of. Shared by reference (std::shared_ptr) between the screen, its controller and the
// open-forms list.
class FormHeader
{
public:
    // Values by column or field name. For a document of a local table: the row's values, the
    // row id under "id", and possibly "items", one row map per line.
    std::optional<Value> formData;
    // Line documents; position i belongs to element i of formData["items"].
    std::optional<std::vector<std::shared_ptr<FormHeader>>> formLines;
    std::optional<std::vector<std::shared_ptr<MenuFormField>>> formFields;
    // create: the document is not stored yet.
    std::optional<FormViewMode> formViewMode;
    // getTableName() names the local table of the document.
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<MenuPath> menuPath;
    std::optional<QString> entityPath;
    // The address of the loaded record, set by the loaders.
    std::optional<QString> fullEntityPath;
    // Set when a load filled formData afresh; cleared once the tab body is built from it.
    bool isDataReloaded = false;
    std::optional<SearchResultDisplayType> resultDisplayType;

    // Switches the definition to single-form submission; no definition, no change.
    void enableSingleFormSubmission();
};
