/*
 * Checks two dashboard lists built from database rows: the editable default values and the user's
 * favourite menu links. The tests insert their own rows, run the asynchronous read to its end with
 * awaitTask and compare what comes back. Defaults are paired with the loaded instances of the same
 * application, so both the app_default table and the instance list in SessionState must be filled
 * before the call.
 */
#include "core/dashboard/favourites_defaults.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/session/session_state.h"
#include "dashboard_fixture.h"
#include "support/await_task.h"

namespace {

class FavouritesDefaultsTest : public DashboardTest {
protected:
    // Name and code get the same text; the application code is what ties an instance to the
    // app_default rows.
    static std::shared_ptr<AppInstance> defaultsInstance(const char *name, const char *application)
    {
        auto instance = std::make_shared<AppInstance>();
        instance->instanceName = QString::fromLatin1(name);
        instance->instanceCode = QString::fromLatin1(name);
        instance->applicationCode = QString::fromLatin1(application);
        return instance;
    }
    // Returns the first field of that name, passing over null entries, or nullptr if there is
    // none. The row's definition and its formFields must both be set, as they are dereferenced
    // directly.
    static std::shared_ptr<MenuFormField> fieldNamed(const AppDefaultIntegrator::AppDefaultRow &row, const QString &name)
    {
        for (const auto &field : *row.definition->formFields)
            if (field && field->name == name)
                return field;
        return nullptr;
    }
};

TEST_F(FavouritesDefaultsTest, OneRowPerDefaultAndInstanceOnlyTheValueEditableWhenItHasChoices)
{
    exec("INSERT INTO app_default (application_code, field_name, menu_path_code, rest_field_name, rest_field_label) "
         "VALUES ('EBS', 'OrganizationCode', 'ORGS', 'code', 'name')");
    exec("INSERT INTO app_default (application_code, field_name) VALUES ('EBS', 'Employee')");
    exec("INSERT INTO app_default (application_code, field_name) VALUES ('SCM', 'Unused')");
    // C has an application without defaults, and the SCM default above has no instance, so neither
    // side's leftover may add a row.
    SessionState::instance().loadedAppInstanceList =
        QList<std::shared_ptr<AppInstance>>{defaultsInstance("A", "EBS"), defaultsInstance("B", "EBS"),
                                            defaultsInstance("C", "OTHER")};
    const auto rows = awaitTask(AppDefaultIntegrator::getAllNavigation());
    ASSERT_EQ(rows.size(), 4u); // two defaults for each of the two EBS instances
    // The defaults repeat with every instance, so OrganizationCode stands at 0 and again at 2, and
    // row 1 is the default without choices.
    EXPECT_EQ(rows[0].caption, "EBS : OrganizationCode");
    EXPECT_EQ(rows[2].caption, "EBS : OrganizationCode");

    const auto value = fieldNamed(rows[0], QStringLiteral("field_value"));
    const auto name = fieldNamed(rows[0], QStringLiteral("field_name"));
    ASSERT_TRUE(value && name);
    // The default's menu_path_code and rest_field_name have become the source of the choices on
    // the value field.
    EXPECT_EQ(value->selectPathCode, "ORGS");
    EXPECT_EQ(value->selectPathCodeFieldName, "code");
    EXPECT_NE(value->isReadonly, true);
    EXPECT_EQ(name->isReadonly, true);
    EXPECT_EQ(name->isDisabled, true);
    // Without choices every field stays editable, and each row has copies of its own.
    const auto freeName = fieldNamed(rows[1], QStringLiteral("field_name"));
    ASSERT_TRUE(freeName);
    EXPECT_NE(freeName->isReadonly, true);
    // Pointers are compared here, not contents: a shared definition would let a change in one
    // instance's row show up in the other's.
    EXPECT_NE(rows[0].definition, rows[2].definition);
    EXPECT_NE(fieldNamed(rows[0], QStringLiteral("field_value")), fieldNamed(rows[2], QStringLiteral("field_value")));
}

TEST_F(FavouritesDefaultsTest, FavouritesOfAModuleOrAll)
{
    exec("INSERT INTO menu_path (path_url, path_code, type, module_name, module_api, application_code) "
         "VALUES ('items', 'ITEMS', 'oracleCloud', 'INV', 'api', 'EBS')");
    // Must be read before the next insert replaces the last row id; the favourite below refers to
    // its menu path by it.
    const qint64 inv = lastId();
    exec("INSERT INTO menu_path (path_url, path_code, type, module_name, module_api, application_code) "
         "VALUES ('ledgers', 'GL', 'oracleCloud', 'GL', 'api', 'EBS')");
    const qint64 gl = lastId();
    exec("INSERT INTO user_favourite (link_name, path_id) VALUES ('Items', ?1)", {Value(inv)});
    exec("INSERT INTO user_favourite (link_name, path_id) VALUES ('Ledgers', ?1)", {Value(gl)});
    const auto ofInv = UserFavouriteIntegrator::getAllListWidgets(QStringLiteral("INV"), QStringLiteral("EBS"));
    ASSERT_TRUE(ofInv);
    ASSERT_EQ(ofInv->size(), 1u);
    EXPECT_EQ(ofInv->front().linkName, "Items");
    // A module without an application: every favourite of every module.
    EXPECT_EQ(UserFavouriteIntegrator::getAllListWidgets(QStringLiteral("INV"), std::nullopt)->size(), 2u);
    // Without the table the read fails and gives no list at all, so a caller has to test the
    // result before dereferencing it.
    exec("DROP TABLE user_favourite");
    EXPECT_FALSE(UserFavouriteIntegrator::getAllListWidgets(std::nullopt, std::nullopt));
}

} // namespace
