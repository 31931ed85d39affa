#include "core/connectors/row_tally.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

struct Page {
    const char *name;
    QByteArray text;
    qint64 most;
    bool over;
};

// Every paging style keeps its rows in a list near the top; what looks like structure inside a
// string, a list inside a row, or a reply that is no JSON does not count.
const Page kPages[] = {
    {"a bare list at its budget", R"([1, "two", {"x":3}])", 3, false},
    {"a bare list past it", R"([1, "two", {"x":3}, null])", 3, true},
    {"OData value past it", R"({"@odata.context":"c","value":[{"ID":1},{"ID":2},{"ID":3}]})", 2, true},
    {"OData V2 results past it", R"({"d":{"results":[{"ID":1},{"ID":2},{"ID":3}]}})", 2, true},
    {"offset paging items at it", R"({"items":[{"ID":1},{"ID":2}],"hasMore":true,"count":2})", 2, false},
    {"an empty list", R"({"value":[]})", 0, false},
    {"a list inside each row is not a row",
     R"({"value":[{"ID":1,"tags":[1,2,3,4,5]},{"ID":2,"links":[{"a":1},{"b":2},{"c":3}]}]})", 2, false},
    {"commas and brackets in a string are text",
     R"({"value":[{"Name":"a, b, [c], {d}, \"e, f\""},{"Name":"\\"}]})", 2, false},
    {"an escaped quote does not end a string", R"({"value":["\", 1, 2, 3, 4", 5]})", 2, false},
    {"numbers and literals are one member each", R"([12345, -6.5e3, true, false, null])", 4, true},
    {"an XML reply is not counted", R"(<feed><entry/><entry/><entry/></feed>)", 1, false},
};

} // namespace

// Counted the same whether the page comes whole or a byte at a time.
TEST(RowTally, CountsTheRowsOfAPageAsItArrivesInAnyPieces)
{
    for (const Page &page : kPages) {
        SCOPED_TRACE(page.name);
        RowTally whole(page.most);
        EXPECT_EQ(!whole.take(page.text), page.over);
        EXPECT_EQ(whole.over(), page.over);

        RowTally piecemeal(page.most);
        for (const char byte : page.text)
            piecemeal.take(QByteArrayView(&byte, 1));
        EXPECT_EQ(piecemeal.over(), page.over);
    }
}

// The page is refused at the first sign of the row that passes the budget: the rest of it is
// never taken in.
TEST(RowTally, StopsAtTheRowThatPassesTheBudget)
{
    const QByteArray head = R"({"value":[{"ID":1},{"ID":2},)";
    const QByteArray page = head + R"({"ID":3},{"ID":4}]})";
    RowTally tally(2);
    EXPECT_FALSE(tally.take(page));
    EXPECT_EQ(tally.taken(), head.size() + 1);
    // Nothing more is taken once refused.
    EXPECT_FALSE(tally.take(QByteArrayView("]}")));
    EXPECT_EQ(tally.taken(), head.size() + 1);
}
