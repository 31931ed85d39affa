/*
 * Checks what MenuPathQuery conditions select by running them through MenuPathRepository against
 * four rows with fixed ids. A query is a list of conditions with an optional order; the cases
 * compare the ids it returns, sorted first wherever order is not the point. They also cover the
 * named queries, the passing of values as bound parameters, and how an empty answer differs from a
 * failed read. The expected ids depend on the rows inserted in SetUp, so a change to one of those
 * rows can alter the answers of several cases.
 */
#include "core/db/db_fixture.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Column = MenuPathQuery::Column;
using Condition = MenuPathQuery::Condition;

// Menu paths whose nulls, blanks and look-alike texts tell the conditions apart. The shipped menus
// are removed so that each answer holds only these rows.
class MenuPathQueryTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path; DELETE FROM zandoro_application;");
        // parent_path_code runs through null, empty text, the text 'null' and a real code in rows
        // 1 to 4. The urls a_b and axb differ only at the character that an unescaped _ in LIKE
        // matches.
        database().exec(
            "INSERT INTO menu_path (id, path_url, parent_path_url, path_code, parent_path_code, type, default_trnx, "
            "sequence, description, application_code, module_name, module_api) VALUES "
            "(1, 'a', 'a', 'A', NULL, 'local', NULL, 1, 'b', 'Local', 'M', 'm'),"
            "(2, 'a_b', 'a', 'AB', '', 'sapHana', 'null', 9999, 'a', 'SAP', 'M', 'm'),"
            "(3, 'c%d', NULL, 'C', 'null', 'EntityType.sapHana', 'T1', 0, 'c', 'SAP', 'N', 'n'),"
            "(4, 'axb', 'y', NULL, 'AB', NULL, '', NULL, NULL, NULL, 'N', 'n')");
        // kindOfApplication goes from the code H1 to this type and so to row 2; row 3, with the
        // type EntityType.sapHana, is not matched.
        database().exec("INSERT INTO zandoro_application (name, code, type) VALUES ('Hana', 'H1', 'sapHana')");
    }

    // A path without an id appears as -1 instead of dropping out, so the number of rows stays
    // visible.
    static std::vector<qint64> idsOf(const std::vector<MenuPath> &paths)
    {
        std::vector<qint64> ids;
        for (const MenuPath &path : paths)
            ids.push_back(path.id.value_or(-1));
        return ids;
    }
    // Without an order SQL promises no sequence of rows, hence the sort. A failed read also gives
    // an empty list here, because find does not report it.
    static std::vector<qint64> sortedIdsOf(const MenuPathQuery &query)
    {
        std::vector<qint64> ids = idsOf(MenuPathRepository::find(query));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

struct ConditionCase {
    const char *name;
    Condition condition;
    // Must be listed in ascending order, since the answer is sorted before it is compared.
    std::vector<qint64> ids;
};

TEST_F(MenuPathQueryTest, EachConditionKeepsSqlsRulesForNulls)
{
    // Row 3 has no parent url, so differsFrom drops it while distinctFrom keeps it. textNoneOf
    // compares the sequence as text: 1 stays, 9999 and 0 go, and the null of row 4 is not kept.
    // withoutDefaultTransaction accepts null (row 1) and the text 'null' (row 2), but not the
    // empty text of row 4.
    const std::vector<ConditionCase> cases{
        {"equals", Condition::equals(Column::pathCode, Value("A")), {1}},
        {"equals a null value holds nowhere", Condition::equals(Column::parentPathCode, Value()), {}},
        {"isNot counts a null column as differing", Condition::isNot(Column::pathCode, Value("A")), {2, 3, 4}},
        {"isNull", Condition::isNull(Column::parentPathUrl), {3}},
        {"isAnyOf", Condition::isAnyOf(Column::type, {Value("local"), Value("sapHana")}), {1, 2}},
        {"like treats _ as any character", Condition::like(Column::pathUrl, Value("a_b")), {2, 4}},
        {"likeEscaped takes an escaped _ as itself", Condition::likeEscaped(Column::pathUrl, Value("a\\_b")), {2}},
        {"likeEscaped takes an escaped % as itself", Condition::likeEscaped(Column::pathUrl, Value("%\\%%")), {3}},
        {"sameAs", Condition::sameAs(Column::pathUrl, Column::parentPathUrl), {1}},
        {"differsFrom needs both columns", Condition::differsFrom(Column::pathUrl, Column::parentPathUrl), {2, 4}},
        {"distinctFrom counts null as a value", Condition::distinctFrom(Column::pathUrl, Column::parentPathUrl), {2, 3, 4}},
        {"textNoneOf leaves out absent values", Condition::textNoneOf(Column::sequence, {"9999", "0"}), {1}},
        {"kindOfApplication", Condition::kindOfApplication(Value("H1")), {2}},
        {"withoutDefaultTransaction", Condition::withoutDefaultTransaction(), {1, 2}},
        {"anyOf", Condition::anyOf({Condition::equals(Column::pathCode, Value("A")), Condition::isNull(Column::parentPathUrl)}), {1, 3}},
        {"anyOf nothing holds nowhere", Condition::anyOf({}), {}},
        {"allOf nothing holds everywhere", Condition::allOf({}), {1, 2, 3, 4}},
        {"allOf inside anyOf",
         Condition::anyOf({Condition::allOf({Condition::equals(Column::moduleName, Value("N")), Condition::isNull(Column::type)}),
                           Condition::equals(Column::id, Value(1))}),
         {1, 4}},
    };
    for (const ConditionCase &c : cases)
        EXPECT_EQ(sortedIdsOf({c.condition}), c.ids) << c.name;
}

TEST_F(MenuPathQueryTest, NamedQueriesAndOrder)
{
    EXPECT_EQ(sortedIdsOf(MenuPathQuery::byId(3)), (std::vector<qint64>{3}));
    EXPECT_EQ(sortedIdsOf(MenuPathQuery::byCode(QStringLiteral("AB"))), (std::vector<qint64>{2}));
    EXPECT_EQ(sortedIdsOf(MenuPathQuery::byUrl(QStringLiteral("c%d"))), (std::vector<qint64>{3}));
    // Children of either code that do not name their own address as their parent's.
    EXPECT_EQ(sortedIdsOf(MenuPathQuery::childrenOfParentCodes(Value(""), Value("AB"))), (std::vector<qint64>{2, 4}));

    MenuPathQuery ordered{Condition::isAnyOf(Column::moduleName, {Value("M"), Value("N")})};
    // The second column only breaks ties of the first. Module M gives row 2 ('a') before row 1
    // ('b'); module N gives row 4 (null) before row 3 ('c').
    ordered.orderBy(Column::moduleName).orderBy(Column::description);
    // A null description sorts first within its module.
    EXPECT_EQ(idsOf(MenuPathRepository::find(ordered)), (std::vector<qint64>{2, 1, 4, 3}));
}

TEST_F(MenuPathQueryTest, ValuesAreBoundNeverSpliced)
{
    // Spliced into the statement, the first text would turn the condition into one that is true
    // for each row, and the second would end it and drop the table.
    for (const char *hostile : {"a' OR '1'='1", "a'; DROP TABLE menu_path; --"}) {
        const MenuPathQuery query = MenuPathQuery::byUrl(QString::fromLatin1(hostile));
        EXPECT_TRUE(MenuPathRepository::find(query).empty()) << hostile;
        const MenuPathQuery::Statement statement = query.statement();
        EXPECT_FALSE(statement.sql.contains(QString::fromLatin1(hostile))) << statement.sql.toStdString();
        // The whole text has to arrive unchanged as the single parameter.
        EXPECT_EQ(statement.params, (SqlParams{Value(hostile)}));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("menu_path")).size(), 4u);
}

TEST_F(MenuPathQueryTest, FailedReadsAreToldApartWhereTheCallerAsks)
{
    // Renaming the table makes each read fail but keeps its rows, so the second rename brings all
    // four back.
    database().exec("ALTER TABLE menu_path RENAME TO menu_path_away");
    // An empty allOf holds for each row, so this query reads the whole table.
    const MenuPathQuery all{Condition::allOf({})};
    // find turns a failure into an empty list; a caller that must tell "no rows" from "could not
    // read" needs tryFind or findRows, which return no value.
    EXPECT_TRUE(MenuPathRepository::find(all).empty());
    EXPECT_FALSE(MenuPathRepository::tryFind(all).has_value());
    EXPECT_FALSE(MenuPathRepository::findRows(all).has_value());
    database().exec("ALTER TABLE menu_path_away RENAME TO menu_path");
    ASSERT_TRUE(MenuPathRepository::tryFind(all).has_value());
    EXPECT_EQ(MenuPathRepository::tryFind(all)->size(), 4u);
    ASSERT_TRUE(MenuPathRepository::findRows(all).has_value());
    EXPECT_EQ(MenuPathRepository::findRows(all)->size(), 4u);
}

} // namespace
