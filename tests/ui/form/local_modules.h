#pragma once

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <memory>
#include <vector>

// The local "module" table for the tests that save lines into a real local table: two rows and a
// definition of the table with a field per column.
namespace LocalModules {

inline std::vector<Value> rows()
{
    Statement st(DbConnection::instance().database(), "SELECT * FROM module ORDER BY id");
    return st.allRows();
}

// Empties the table (the shipped database holds the sample application's module), writes the rows
// "Stock" (STK) and "Ledger" (GL) and answers the table's rows as lines.
inline Value insertTwo()
{
    DbConnection::instance().database().exec("DELETE FROM module");
    Statement insert(DbConnection::instance().database(),
                     "INSERT INTO module (module_name, module_code, module_type) VALUES "
                     "('Stock', 'STK', 'SCM'), ('Ledger', 'GL', 'FIN')");
    insert.run();
    Value items = Value::array();
    for (const Value &row : rows())
        items.push_back(row);
    return items;
}

inline std::shared_ptr<EntityDefinition> definition()
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("local__module"), QStringLiteral("module"),
                                                         EntityType::local);
    definition->entityName = QStringLiteral("Modules");
    definition->allowPatch = 1;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>();
    for (const char *name : {"module_name", "module_code", "module_type"}) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        field->label = QString::fromLatin1(name);
        field->fieldGroup = QStringLiteral("Main");
        definition->formFields->append(field);
    }
    return definition;
}

} // namespace LocalModules
