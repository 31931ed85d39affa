#pragma once

#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

class FormHeader;

// Merges the value names of an open document into its menu path's form fields: every name
// without a stored field becomes a new text field of that path. Writes menu_form_field rows
// only; the stored entity definition and the open document stay as they are.
class MenuPathIntegrator {
public:
    // False when the document holds no values, no menu path can be found for it, or a new field
    // could not be saved (then none of them is kept); true when the new fields were written.
    [[nodiscard]] static QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader> form);
    // The stored menu paths of the definition's address, module, kind and code.
    [[nodiscard]] static std::vector<MenuPath> findExistingMenuPathRecords(const EntityDefinition &definition);

private:
    static bool createFields(const QStringList &names, const MenuPath &path);
    static bool createAllNewFields(const FormHeader &form, const MenuPath &path);
    static bool updateExistingFields(const std::vector<MenuFormField> &stored, const FormHeader &form,
                                     const MenuPath &path);
};
