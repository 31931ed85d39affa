/*
 * Turns small record lists into chart series and checks the sums, the arc percents and the
 * shortened legend texts. Most cases pass parsed JSON and a list of fields to ChartSeries::build,
 * then flatten the series into one comma-separated string, so a single comparison covers labels,
 * values and their order. The percents are read from the same entries that build left in the
 * series, while legendLabel works on a plain text and needs no series.
 */
#include "core/reports/chart_records.h"
#include "core/reports/chart_series.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The type text decides the part a column plays: "FIELD" supplies the labels and "VALUE" the
// numbers to add up. Other texts, such as "LABEL" further down, fill neither part.
ChartField field(const char *name, const char *type)
{
    ChartField f;
    f.fieldName = QString::fromLatin1(name);
    f.fieldType = QString::fromLatin1(type);
    return f;
}

const std::vector<ChartField> kLabelAndValue{field("status", "FIELD"), field("amount", "VALUE")};

QString totals(const ChartSeries &series)
{
    QStringList out;
    for (const ChartTotal &entry : series.entries)
        out << QStringLiteral("%1=%2").arg(entry.label).arg(entry.total);
    return out.join(QLatin1Char(','));
}

// Walks by index because percentLabel takes a position in entries, so the percents come out in the
// same order as the totals.
QString percents(const ChartSeries &series)
{
    QStringList out;
    for (std::size_t i = 0; i < series.entries.size(); ++i)
        out << series.percentLabel(i);
    return out.join(QLatin1Char(','));
}

// Totals per label in the order labels first appear; values as numbers or numeric texts.
TEST(ChartSeries, TotalsPerLabelInFirstSeenOrder)
{
    // An unreadable value such as "n/a" adds 0 but still opens an entry for its label. Missing and
    // null labels share the entry "null", so amounts 2 and 1 give null=3.
    struct Case {
        const char *name;
        const char *records;
        const char *totals;
    } cases[] = {
        {"repeated labels", R"([{"status":"A","amount":2},{"status":"B","amount":3},{"status":"A","amount":5}])", "A=7,B=3"},
        {"whole, text and unreadable values", R"([{"status":"A","amount":4},{"status":"B","amount":"4.5"},{"status":"C","amount":"n/a"}])",
         "A=4,B=4.5,C=0"},
        {"missing label and value", R"([{"amount":2},{"status":"A"},{"status":null,"amount":1}])", "null=3,A=0"},
        {"numbers as labels", R"([{"status":2024,"amount":1},{"status":2.5,"amount":1},{"status":true,"amount":1}])",
         "2024=1,2.5=1,true=1"},
        {"a label as number or text is one label", R"([{"status":2024,"amount":1},{"status":"2024","amount":2},{"status":"null","amount":1},{"amount":1}])",
         "2024=3,null=2"},
        {"no records", R"([])", ""},
        {"records that are no list", R"({"status":"A"})", ""},
    };
    for (const Case &c : cases) {
        const ChartSeries series = ChartSeries::build(kLabelAndValue, Value::parse(c.records));
        // Validity depends on the fields, not on the records: an empty list and a non-list both
        // give a valid series without entries.
        EXPECT_TRUE(series.isValid()) << c.name;
        EXPECT_EQ(totals(series), QString::fromLatin1(c.totals)) << c.name;
    }
}

TEST(ChartSeries, TheFirstFieldOfEachKindCountsAndBothAreNeeded)
{
    const Value records = Value::parse(R"([{"a":"X","b":1,"c":10}])");
    // With two VALUE fields the first one is summed, so X is 1 from column b and the 10 in column
    // c is left out.
    const ChartSeries twoValues = ChartSeries::build({field("a", "FIELD"), field("b", "VALUE"), field("c", "VALUE")}, records);
    EXPECT_EQ(totals(twoValues), QStringLiteral("X=1"));
    EXPECT_EQ(twoValues.valueColumn, QStringLiteral("b"));
    EXPECT_FALSE(ChartSeries::build({field("a", "FIELD")}, records).isValid());
    // The value column is present here, but "LABEL" is not a label type, so the series lacks its
    // label column and is invalid.
    EXPECT_FALSE(ChartSeries::build({field("b", "VALUE"), field("a", "LABEL")}, records).isValid());
    EXPECT_FALSE(ChartSeries::build({}, records).isValid());
}

// Each build starts afresh: the same records give the same totals twice.
TEST(ChartSeries, RebuildingGivesTheSameTotals)
{
    const Value records = Value::parse(R"([{"status":"A","amount":2},{"status":"A","amount":5}])");
    EXPECT_EQ(totals(ChartSeries::build(kLabelAndValue, records)), QStringLiteral("A=7"));
    // A sum carried over from the first build would show here as A=14.
    EXPECT_EQ(totals(ChartSeries::build(kLabelAndValue, records)), QStringLiteral("A=7"));
}

// Arc labels are whole percents of the positive totals; nothing undefined reaches a number.
TEST(ChartSeries, PercentLabelsIncludingZeroAndNegativeSums)
{
    // Shares are cut, not rounded: 2 of 3 is 66.67 and shows 66, so labels may add up to less than
    // 100. Negative totals stay out of the divisor too: with -5 and 5 the whole is 5, not 0, and B
    // gets 100.
    struct Case {
        const char *name;
        const char *records;
        const char *percents;
    } cases[] = {
        {"seventy thirty", R"([{"status":"A","amount":2},{"status":"B","amount":3},{"status":"A","amount":5}])", "70,30"},
        {"truncated, never rounded up", R"([{"status":"A","amount":2},{"status":"B","amount":1}])", "66,33"},
        {"a zero sum labels every arc 0", R"([{"status":"A","amount":0},{"status":"B","amount":"x"}])", "0,0"},
        {"negative totals take no share", R"([{"status":"A","amount":-5},{"status":"B","amount":5}])", "0,100"},
        {"only negative totals", R"([{"status":"A","amount":-5},{"status":"B","amount":-1}])", "0,0"},
        {"one label", R"([{"status":"A","amount":0.1}])", "100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(percents(ChartSeries::build(kLabelAndValue, Value::parse(c.records))), QString::fromLatin1(c.percents)) << c.name;

    // Totals that overflow count 0 instead of carrying infinity into the pie.
    Value huge = Value::array();
    // Each amount is finite by itself; it is the sum of the two that passes the range of a double.
    huge.push_back(Value{{"status", "A"}, {"amount", std::numeric_limits<double>::max()}});
    huge.push_back(Value{{"status", "A"}, {"amount", std::numeric_limits<double>::max()}});
    huge.push_back(Value{{"status", "B"}, {"amount", 1}});
    const ChartSeries overflow = ChartSeries::build(kLabelAndValue, huge);
    EXPECT_EQ(totals(overflow), QStringLiteral("A=0,B=1"));
    EXPECT_EQ(percents(overflow), QStringLiteral("0,100"));
}

TEST(ChartSeries, LegendLabelsShowAtMostFifteenCharacters)
{
    // Fifteen characters still fit whole, while a sixteenth cuts the text to its first fourteen.
    EXPECT_EQ(legendLabel(QStringLiteral("123456789012345")), QStringLiteral("123456789012345"));
    EXPECT_EQ(legendLabel(QStringLiteral("1234567890123456")), QStringLiteral("12345678901234"));
    EXPECT_EQ(legendLabel(QString()), QString());
}

} // namespace
