#include "core/db/db_fixture.h"
#include "core/db/row_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RowPagesTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        database().exec("CREATE TABLE paged (id INTEGER PRIMARY KEY, name TEXT, kind TEXT);"
                        "INSERT INTO paged VALUES (7, 'g', 'a'), (2, 'b', 'a'), (5, 'e', 'b'), (1, 'a', 'a'), (9, 'i', 'a')");
    }

    // The names of every page, page by page, and how many reads it took.
    std::vector<std::vector<std::string>> pagesOf(RowPages pages, int limit)
    {
        std::vector<std::vector<std::string>> out;
        bool more = true;
        while (more) {
            std::vector<Value> rows;
            more = pages.readNext(database(), rows, limit);
            std::vector<std::string> names;
            for (const Value &row : rows) {
                EXPECT_FALSE(row.contains("pontum_page_key")) << row.dump();
                names.push_back(row["name"].get<std::string>());
            }
            out.push_back(names);
        }
        return out;
    }
};

// Pages follow the key's order, each starting after the last key of the one before; a page as
// long as the limit leaves one more read, which finds nothing; the where clause binds its values.
TEST_F(RowPagesTest, PagesFollowTheKeyAndTheWhereClause)
{
    using Pages = std::vector<std::vector<std::string>>;
    EXPECT_EQ(pagesOf(RowPages(QStringLiteral("*"), QStringLiteral("paged"), QString(), QStringLiteral("id")), 2),
              (Pages{{"a", "b"}, {"e", "g"}, {"i"}}));
    EXPECT_EQ(pagesOf(RowPages(QStringLiteral("*"), QStringLiteral("paged"), QString(), QStringLiteral("id")), 5),
              (Pages{{"a", "b", "e", "g", "i"}, {}}));
    EXPECT_EQ(pagesOf(RowPages(QStringLiteral("name"), QStringLiteral("paged"), QStringLiteral("kind = ?1 OR name = ?2"),
                               QStringLiteral("id"), {Value("a"), Value("e")}),
                      3),
              (Pages{{"a", "b", "e"}, {"g", "i"}}));
}

} // namespace
