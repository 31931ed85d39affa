/*
 * Checks how the dependent fields of a control field are read from JSON and written back, and how
 * a list element prints itself. Reading accepts JSON text or an already parsed object, keeps the
 * entries whose values are objects and leaves the independent field unset. Writing is not the
 * mirror image of reading, since the stored form adds a wrapper that the reader does not remove.
 * No database is involved.
 */
#include "core/metadata/control_field.h"
#include "core/metadata/list_data_element.h"

#include "support/printers.h"

#include <gtest/gtest.h>

TEST(ControlFieldFromString, KeepsOnlyObjectEntries)
{
    struct Case {
        Value input;
        const char *expected;
    };
    // Unusable input gives an empty map, not an error. An array is refused even when it holds
    // objects, and in the mixed case "a" and "b" are dropped while "c" stays.
    const std::vector<Case> cases{
        {Value(R"({"Subinventory":{"subinventories":"SecondaryInventoryName"},"WorkAreaCode":{"workAreas":"WorkAreaCode"}})"),
         R"({"Subinventory":{"subinventories":"SecondaryInventoryName"},"WorkAreaCode":{"workAreas":"WorkAreaCode"}})"},
        {Value(R"([{"a":"b"}])"), "{}"},
        {Value("not json"), "{}"},
        {Value(R"({"a":"text","b":3,"c":{"x":"y"}})"), R"({"c":{"x":"y"}})"},
        {Value::parse(R"({"direct":{"e":"f"}})"), R"({"direct":{"e":"f"}})"},
        {Value(nullptr), "{}"},
    };
    for (const Case &c : cases) {
        const ControlField field = ControlField::fromString(c.input);
        EXPECT_EQ(value::dump(field.dependentFields()), QString::fromUtf8(c.expected)) << c.input.dump();
        EXPECT_EQ(field.independentField(), std::nullopt);
    }
}

TEST(ControlFieldFromString, OwnStoredTextReadsAsOneWrapperEntry)
{
    const ControlField field(Value::parse(R"({"Subinventory":{"subinventories":"Name"}})"), QStringLiteral("OrgId"));
    const QString stored = field.toStringForDb();
    EXPECT_EQ(stored, field.toString());
    EXPECT_EQ(stored, QStringLiteral(R"({"controlField":{"independentField":"OrgId","dependentFields":)"
                                     R"("{\"Subinventory\":{\"subinventories\":\"Name\"}}"}})"));
    // The wrapper's value is itself an object, so it passes the filter as a single entry and
    // Subinventory stays hidden inside it.
    const ControlField reread = ControlField::fromString(Value(stored.toStdString()));
    EXPECT_EQ(reread.dependentFields().size(), 1u);
    EXPECT_TRUE(reread.dependentFields().contains("controlField"));
    // The dependent-field text alone reads back into the same map.
    EXPECT_EQ(ControlField::fromString(Value(field.dependentFieldsText().toStdString())).dependentFields(),
              field.dependentFields());
}

TEST(ListDataElementText, KindAndValueOfAnElement)
{
    const ListDataElement element{1, 42, QStringLiteral("2"), Value("x"), ListDataElementValueType::Leaf};
    // The text value is printed bare, without JSON quotes.
    EXPECT_EQ(element.toString(), QStringLiteral("ListDataElement{level: 1, sequence: 42, name: 2, value: x, "
                                                 "valueType: ListDataElementValueType.Leaf}"));
}
