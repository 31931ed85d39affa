#include "core/foundation/ordered_map.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Map = OrderedMap<QString, int>;

QStringList walkedKeys(const Map &map)
{
    QStringList keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keys << it.key();
    return keys;
}

} // namespace

// Each case changes a map that starts as c=1, a=2, b=3 and names the order it is walked in
// afterwards; the sorted order (a, b, c) must never appear unless the changes made it.
TEST(OrderedMapTest, WalksKeysInTheOrderTheyWereFirstAdded)
{
    struct Case {
        const char *change;
        std::function<void(Map &)> apply;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Map &) {}, {"c", "a", "b"}},
        {"a new value for a present key keeps its place", [](Map &m) { m.insert("a", 9); }, {"c", "a", "b"}},
        {"operator[] on a present key keeps its place", [](Map &m) { m["c"] = 7; }, {"c", "a", "b"}},
        {"a new key goes last", [](Map &m) { m.insert("0", 0); }, {"c", "a", "b", "0"}},
        {"operator[] adds a new key last", [](Map &m) { m["d"]; }, {"c", "a", "b", "d"}},
        {"removed from the middle", [](Map &m) { m.remove("a"); }, {"c", "b"}},
        {"removed and added again goes last", [](Map &m) { m.remove("c"); m.insert("c", 1); }, {"a", "b", "c"}},
        {"taken", [](Map &m) { (void)m.take("b"); }, {"c", "a"}},
        {"removed by a condition", [](Map &m) { m.removeIf([](Map::iterator it) { return it.value() == 2; }); },
         {"c", "b"}},
        {"erased through an iterator", [](Map &m) { m.erase(m.find("c")); }, {"a", "b"}},
        {"cleared then filled", [](Map &m) { m.clear(); m.insert("z", 1); m.insert("y", 2); }, {"z", "y"}},
    };
    for (const Case &c : cases) {
        Map map{{"c", 1}, {"a", 2}, {"b", 3}};
        c.apply(map);
        EXPECT_EQ(walkedKeys(map), c.expected) << c.change;
        EXPECT_EQ(map.keys(), c.expected) << c.change;
        // Every key still finds its own value after the change (the index follows the moves).
        for (const QString &key : c.expected)
            EXPECT_EQ(map.find(key).key(), key) << c.change << " " << key.toStdString();
    }
}

TEST(OrderedMapTest, ReadsLikeAQMap)
{
    Map map{{"c", 1}, {"a", 2}};
    EXPECT_EQ(map.value("a"), 2);
    EXPECT_EQ(map.value("missing"), 0);
    EXPECT_EQ(map.value("missing", -1), -1);
    EXPECT_TRUE(map.contains("c"));
    EXPECT_FALSE(map.contains("b"));
    EXPECT_EQ(map.find("b"), map.end());
    EXPECT_EQ(map.remove("b"), 0);
    EXPECT_EQ(map.take("b"), 0);
    EXPECT_EQ(map.values(), (QList<int>{1, 2}));
    EXPECT_EQ(map.size(), 2);

    int sum = 0;
    for (int value : map) // a range-for walks the values, as over a QMap
        sum += value;
    EXPECT_EQ(sum, 3);
}

TEST(OrderedMapTest, MapsWithTheSameEntriesAreEqualWhateverTheirOrder)
{
    EXPECT_EQ((Map{{"c", 1}, {"a", 2}}), (Map{{"a", 2}, {"c", 1}}));
    EXPECT_NE((Map{{"c", 1}, {"a", 2}}), (Map{{"c", 1}, {"a", 3}}));
    EXPECT_NE((Map{{"c", 1}}), (Map{{"c", 1}, {"a", 2}}));
}
