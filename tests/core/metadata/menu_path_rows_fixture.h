#pragma once

#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/value.h"
#include "core/metadata/menu_path.h"
#include "core/shell/global_states.h"

#include <QString>

#include <stdexcept>

// The test database with helpers to store a menu_path row and read it back as SQLite holds it.
class MenuPathRowsFixture : public DbFixture {
protected:
    void TearDown() override
    {
        GlobalStates::reset();
        DbFixture::TearDown();
    }

    // Inserts a menu_path row and answers its id.
    qint64 insertPath(Value row)
    {
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        if (!saved || saved->contains("error"))
            throw std::runtime_error("menu path not saved");
        return value::toQString((*saved)["id"]).toLongLong();
    }
    Value storedPath(qint64 id)
    {
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            if (row["id"] == id)
                return row;
        return {};
    }
};
