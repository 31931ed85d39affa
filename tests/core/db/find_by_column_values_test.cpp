#include <algorithm>

#include "core/db/db_error.h"
#include "db_fixture.h"
#include "support/printers.h"

class FindByColumnValuesTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // rest_type rows: codes R1..R50, names alternate "alpha"/"beta", every tenth without a description.
        Transaction tx(database());
        for (int i = 1; i <= 50; ++i) {
            Value row = {{"rest_type_name", i % 2 ? "alpha" : "beta"},
                         {"rest_type_code", "R" + std::to_string(i)},
                         {"update_type", i % 2 ? "alpha" : "PATCH"},
                         {"description", i % 10 == 0 ? Value(nullptr) : Value("d" + std::to_string(i))},
                         {"search_limit", std::to_string(100 + i)}};
            connection().insertObject(QStringLiteral("rest_type"), row);
        }
        tx.commit();
    }

    std::vector<std::string> codes(const ColumnSearch &search)
    {
        std::vector<std::string> out;
        for (const Value &row : connection().findByColumnValues(QStringLiteral("rest_type"), search))
            out.push_back(row["rest_type_code"].get<std::string>());
        return out;
    }
};

TEST_F(FindByColumnValuesTest, ValuesMapConditions)
{
    struct Case {
        const char *name;
        ColumnSearch search;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"empty map selects every row", {}, 50},
        {"contains", {.values = {{"rest_type_code", "R1"}}}, 11}, // R1, R10..R19
        {"exact", {.values = {{"rest_type_code", "R1"}}, .exactMatch = true}, 1},
        {"null is IS NULL whatever the flag", {.values = {{"description", nullptr}}, .exactMatch = false}, 5},
        {"null with exact", {.values = {{"description", nullptr}}, .exactMatch = true}, 5},
        {"conditions are joined by AND", {.values = {{"rest_type_name", "beta"}, {"description", nullptr}}}, 5},
        {"a quote is a value, not SQL", {.values = {{"rest_type_code", "' OR '1'='1"}}}, 0},
        {"column names compare without letter case", {.values = {{"REST_TYPE_CODE", "R5"}}, .exactMatch = true}, 1},
        // What the user types is a LIKE pattern: "%" stands for any text, "_" for one character.
        {"a percent sign stands for any text", {.values = {{"rest_type_code", "%"}}}, 50},
        {"an underscore stands for one character", {.values = {{"rest_type_code", "R_0"}}}, 5}, // R10..R50
        {"a backslash is a character", {.values = {{"rest_type_code", "\\"}}}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(c.search).size(), c.count) << c.name;
}

TEST_F(FindByColumnValuesTest, CriteriaConditions)
{
    using C = std::vector<SearchCriteria>;
    struct Case {
        const char *name;
        C criteria;
        std::optional<bool> exact;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"starts with", C{{"rest_type_code", "R4", "STARTS_WITH"}}, {}, 11},
        {"ends with", C{{"rest_type_code", "0", "ends_with"}}, {}, 5},
        {"null ignores the empty value", C{{"description", std::nullopt, "NULL"}}, {}, 5},
        {"not null", C{{"description", "", "not_null"}}, {}, 45},
        {"comparison", C{{"search_limit", "140", ">"}}, {}, 10},
        {"unknown word is contains", C{{"rest_type_code", "R2", "LIKEWISE"}}, {}, 11},
        {"exact flag turns every operator into equality", C{{"rest_type_code", "R2", "STARTS_WITH"}}, true, 1},
        {"starts with a wildcard", C{{"rest_type_code", "%", "STARTS_WITH"}}, {}, 50},
        {"ends with a wildcard", C{{"rest_type_code", "_0", "ends_with"}}, {}, 5},
        {"contains a wildcard", C{{"rest_type_code", "R%1", "LIKEWISE"}}, {}, 14}, // R1, R10..R19, R21, R31, R41
        {"a wildcard typed with an exact match is a character", C{{"rest_type_code", "R%", "STARTS_WITH"}}, true, 0},
        {"criteria with empty values give no condition",
         C{{"rest_type_code", "", "="}, {"description", std::nullopt, "STARTS_WITH"}}, {}, 50},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes({.exactMatch = c.exact, .criteria = c.criteria}).size(), c.count) << c.name;
}

// "!Contains" finds every row the same text would not match with LIKE, an empty or absent field
// included; the rows expected are read with plain SQL, written apart from the search's own.
TEST_F(FindByColumnValuesTest, DoesNotContainFindsTheRowsThatContainsLeavesOut)
{
    database().exec("UPDATE rest_type SET description = '' WHERE rest_type_code = 'R7'");
    const auto plainSql = [&](const std::string &pattern) {
        std::vector<std::string> out;
        Statement st(database(), "SELECT rest_type_code FROM rest_type WHERE NOT (coalesce(description, '') LIKE ?1)");
        st.bindText(1, pattern);
        while (st.step())
            out.push_back(st.row()["rest_type_code"].get<std::string>());
        return out;
    };
    struct Case {
        const char *name;
        const char *typed;
        const char *pattern; // what "Contains" matches for the same text
    };
    const std::vector<Case> cases = {
        {"plain text", "d1", "%d1%"},
        {"a percent sign stands for any text", "d%5", "%d%5%"},
        {"an underscore stands for one character", "d_", "%d_%"},
        {"text no row holds", "zz", "%zz%"},
    };
    for (const Case &c : cases) {
        auto found = codes({.criteria = std::vector<SearchCriteria>{{"description", c.typed, "DOES_NOT_CONTAINS"}}});
        auto expected = plainSql(c.pattern);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.name;
        // Both together are the whole table: no row is found by both or by neither.
        const auto containing = codes({.criteria = std::vector<SearchCriteria>{{"description", c.typed, "CONTAINS"}}});
        EXPECT_EQ(found.size() + containing.size(), 50u) << c.name;
    }
    // The empty and the absent fields contain nothing, so they are among the rows found.
    const auto found = codes({.criteria = std::vector<SearchCriteria>{{"description", "d", "DOES_NOT_CONTAINS"}}});
    EXPECT_EQ(found.size(), 6u); // R7 (empty) and R10, R20, ..., R50 (absent)
}

TEST_F(FindByColumnValuesTest, EqualColumnsCompareTwoColumnsOfTheSameRow)
{
    // Odd rows have update_type equal to rest_type_name.
    EXPECT_EQ(codes({.equalColumns = {{" rest_type_name ", "update_type"}}}).size(), 25u);
    // With criteria that all drop out there is still one WHERE.
    EXPECT_EQ(codes({.equalColumns = {{"rest_type_name", "update_type"}},
                     .criteria = std::vector<SearchCriteria>{{"rest_type_code", "", "="}}})
                  .size(),
              25u);
    EXPECT_EQ(codes({.values = {{"description", nullptr}}, .equalColumns = {{"rest_type_name", "update_type"}}}).size(), 0u);
}

TEST_F(FindByColumnValuesTest, SortLimitAndPageOffset)
{
    // Only the first sort entry counts.
    const auto sorted = codes({.sort = Value::parse(R"({"desc":"id","asc":"rest_type_code"})")});
    EXPECT_EQ(sorted.front(), "R50");
    // Offset counts pages: limit 10, page 3 gives rows 31 to 40.
    const auto page = codes({.sort = {{"asc", "id"}}, .limit = 10, .offset = 3});
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page.front(), "R31");
    EXPECT_EQ(page.back(), "R40");
    // An offset without a limit skips nothing rather than emptying the answer.
    EXPECT_EQ(codes({.offset = 2}).size(), 50u);
    EXPECT_THROW(codes({.sort = {{"sideways", "id"}}}), DbError);
    // Negative paging values are refused, not handed to SQLite (where LIMIT -1 means no limit).
    EXPECT_THROW(codes({.limit = -1}), DbError);
    EXPECT_THROW(codes({.limit = 10, .offset = -1}), DbError);
}

TEST_F(FindByColumnValuesTest, AValueThatIsNotTextFailsTheSearch)
{
    EXPECT_THROW(codes({.values = {{"search_limit", 101}}}), DbError);
}

// A page read right after the one before it starts after that page's last row (a seek) instead of
// skipping rows by an offset. Both must give the same rows, whatever the order, its ties and its
// nulls, and a write between two pages must not leave the next page on a stale boundary.
TEST_F(FindByColumnValuesTest, PagesReadInTurnHoldTheRowsOfPagesReadByOffset)
{
    struct Case {
        const char *name;
        ColumnSearch search;
    };
    const std::vector<Case> cases = {
        {"no order: the table's order", {}},
        {"ascending with ties", {.sort = {{"asc", "rest_type_name"}}}},
        {"descending with ties", {.sort = {{"desc", "update_type"}}}},
        {"ascending with nulls", {.sort = {{"asc", "description"}}}},
        {"descending with nulls", {.sort = {{"desc", "description"}}}},
        {"filtered and ordered", {.values = {{"rest_type_code", "R1"}}, .sort = {{"desc", "rest_type_name"}}}},
    };
    const auto pageOf = [this](ColumnSearch search, int page) {
        search.limit = 7;
        search.offset = page;
        return codes(search);
    };
    for (const Case &c : cases) {
        std::vector<std::vector<std::string>> inTurn;
        for (int page = 0; inTurn.empty() || inTurn.back().size() == 7; ++page)
            inTurn.push_back(pageOf(c.search, page));
        std::vector<std::string> all;
        for (size_t page = 0; page < inTurn.size(); ++page) {
            connection().close(); // forgets where pages ended: the page is read by its offset
            EXPECT_EQ(pageOf(c.search, int(page)), inTurn[page]) << c.name << ", page " << page;
            all.insert(all.end(), inTurn[page].begin(), inTurn[page].end());
        }
        std::vector<std::string> expected = codes(c.search);
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(all, expected) << c.name << ": every row once";
    }

    const ColumnSearch byName{.sort = {{"asc", "rest_type_name"}}};
    (void)pageOf(byName, 0);
    Value early = {{"rest_type_name", "aardvark"}, {"rest_type_code", "R0"}, {"update_type", "PATCH"}};
    connection().insertObject(QStringLiteral("rest_type"), early);
    const std::vector<std::string> afterWrite = pageOf(byName, 1);
    connection().close();
    EXPECT_EQ(afterWrite, pageOf(byName, 1)) << "a write moves rows between pages";
}
