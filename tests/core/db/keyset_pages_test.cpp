/*
 * Checks the memory that lets a page of a search begin right after the last row of the page before
 * it. rememberEnd keeps a page's last row together with the search text, the page number and a
 * count of changes; startOf, asked for the following page, gives that row's key and order value
 * back while these still agree. When it answers nothing, the caller has to read the page by its
 * offset.
 */
#include "core/db/keyset_pages.h"

#include <gtest/gtest.h>

namespace {

const std::string kSearch = "rest_type\nname\n10";
const QString kKey = QStringLiteral("id");
const QString kOrder = QStringLiteral("rest_type_name");

} // namespace

// Where a page starts depends on what was remembered of the page before it, and on nothing
// having been written since.
TEST(KeysetPages, APageStartsAfterTheRememberedEndOfThePageBeforeItWhileNothingChanged)
{
    KeysetPages pages;
    // Page 0 ends at id 42 with a name and page 1 at id 50 with a null name, both at change count
    // 7. The cases below therefore ask mostly for pages 1 and 2.
    pages.rememberEnd(kSearch, 0, 7, Value{{"id", 42}, {"rest_type_name", "m"}}, kKey, kOrder);
    pages.rememberEnd(kSearch, 1, 7, Value{{"id", 50}, {"rest_type_name", nullptr}}, kKey, kOrder);

    struct Case {
        const char *name;
        std::string search;
        int page;
        qint64 changes;
        bool ascending;
        std::optional<qint64> startKey;
    };
    const Case cases[] = {
        {"after page 0", kSearch, 1, 7, true, 42},
        {"the first page is read by its offset", kSearch, 0, 7, true, std::nullopt},
        {"no end known for the page before", kSearch, 3, 7, true, std::nullopt},
        {"a write since", kSearch, 1, 8, true, std::nullopt},
        {"another search", kSearch + "x", 1, 7, true, std::nullopt},
        {"ascending: a null end lies among the first rows", kSearch, 2, 7, true, std::nullopt},
        {"descending: a null end is sought among the nulls", kSearch, 2, 7, false, 50},
    };
    for (const Case &c : cases) {
        // The fourth argument says whether the search has an order column; the last one gives its
        // direction.
        const std::optional<KeysetPages::Boundary> start = pages.startOf(c.search, c.page, c.changes, true, c.ascending);
        EXPECT_EQ(start ? std::optional(start->key) : std::nullopt, c.startKey) << c.name;
    }
    const std::optional<KeysetPages::Boundary> afterFirst = pages.startOf(kSearch, 1, 7, true, true);
    ASSERT_TRUE(afterFirst);
    EXPECT_EQ(afterFirst->orderValue, Value("m"));
}

TEST(KeysetPages, ARowThatCannotBeSoughtFromIsNotRemembered)
{
    struct Case {
        const char *name;
        Value lastRow;
        std::optional<QString> orderColumn;
        bool remembered;
    };
    const Case cases[] = {
        {"key and order value", Value{{"id", 3}, {"rest_type_name", "a"}}, kOrder, true},
        {"no order of its own", Value{{"id", 3}}, std::nullopt, true},
        {"key is text", Value{{"id", "3"}, {"rest_type_name", "a"}}, kOrder, false},
        {"key missing", Value{{"rest_type_name", "a"}}, kOrder, false},
        {"order column missing", Value{{"id", 3}}, kOrder, false},
    };
    for (const Case &c : cases) {
        // A new object for each case, so an end remembered by an earlier case cannot hide a
        // refusal.
        KeysetPages pages;
        pages.rememberEnd(kSearch, 0, 1, c.lastRow, kKey, c.orderColumn);
        EXPECT_EQ(pages.startOf(kSearch, 1, 1, c.orderColumn.has_value(), true).has_value(), c.remembered) << c.name;
    }
}

TEST(KeysetPages, ForgettingDropsEveryEnd)
{
    KeysetPages pages;
    pages.rememberEnd(kSearch, 0, 1, Value{{"id", 3}}, kKey, std::nullopt);
    pages.forget();
    EXPECT_FALSE(pages.startOf(kSearch, 1, 1, false, true));
}
