/*
 * Checks the reading of OData replies in both their V2 and V4 shapes: entity tag, link to the next
 * page, total count, and records turned into plain values. For paging, nextLink turns the link in
 * a reply into an absolute address, and followable then decides whether that address may be read,
 * given the address of the request. Links, tags and followable addresses run through tables of
 * named cases; the service root, counts, records and dates have tests of their own. A value that
 * is absent or malformed is expected as nullopt, or is left in the record as it was sent.
 */
#include "core/net/odata_reply.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace ODataReply;

namespace {

Value json(const char *text) { return Value::parse(text); }

// The header is optional so that a missing header and one holding only blanks can be told apart;
// both must lead to the tag in the body.
struct TagCase {
    const char *name;
    std::optional<const char *> header;
    const char *body;
    std::optional<const char *> expected;
};

void PrintTo(const TagCase &c, std::ostream *os) { *os << c.name; }

class EntityTagOf : public testing::TestWithParam<TagCase> {};

// The request is the address that was read. A relative link is resolved against it when the reply
// names no context.
struct LinkCase {
    const char *name;
    const char *request;
    const char *reply;
    std::optional<const char *> expected;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class NextLinkOf : public testing::TestWithParam<LinkCase> {};

// Holds no request address, because all cases are measured against the one fixed in the test body.
struct FollowCase {
    const char *name;
    const char *link;
    std::optional<const char *> expected;
};

void PrintTo(const FollowCase &c, std::ostream *os) { *os << c.name; }

class FollowableLink : public testing::TestWithParam<FollowCase> {};

} // namespace

TEST_P(EntityTagOf, IsTakenVerbatimFromHeaderElseBody)
{
    const TagCase &c = GetParam();
    // The tables hold C strings, and comparing those would compare pointers. Both sides are turned
    // into QString so that the text is compared.
    const std::optional<QString> header = c.header ? std::optional(QString::fromUtf8(*c.header)) : std::nullopt;
    const std::optional<QString> expected = c.expected ? std::optional(QString::fromUtf8(*c.expected)) : std::nullopt;
    // The weak marker W/ and the quotes belong to the tag: a server compares the tag it gets back
    // in a conditional request with its own, so nothing may be stripped.
    EXPECT_EQ(entityTag(header, json(c.body)), expected);
}

// V2 replies carry the tag in __metadata, either on the record itself or inside the wrapper d, and
// V4 replies carry it as @odata.etag. A reply that is an array has no tag and must not raise an
// error.
INSTANTIATE_TEST_SUITE_P(
    Replies, EntityTagOf,
    testing::Values(TagCase{"HeaderWins", R"(W/"h1")", R"({"@odata.etag":"W/\"b1\""})", R"(W/"h1")"},
                    TagCase{"V4Body", std::nullopt, R"({"ID":1,"@odata.etag":"W/\"b1\""})", R"(W/"b1")"},
                    TagCase{"V2Wrapped", std::nullopt, R"({"d":{"__metadata":{"etag":"W/\"2\""},"ID":1}})", R"(W/"2")"},
                    TagCase{"V2Record", std::nullopt, R"({"__metadata":{"uri":"x","etag":"W/\"3\""}})", R"(W/"3")"},
                    TagCase{"BlankHeaderFallsBack", "  ", R"({"@odata.etag":"W/\"b\""})", R"(W/"b")"},
                    TagCase{"None", std::nullopt, R"({"d":{"__metadata":{"uri":"x"}}})", std::nullopt},
                    TagCase{"NotAnObject", std::nullopt, R"([1,2])", std::nullopt}),
    [](const testing::TestParamInfo<TagCase> &info) { return std::string(info.param.name); });

TEST_P(NextLinkOf, ResolvesAgainstTheContextOrTheRequest)
{
    const LinkCase &c = GetParam();
    const std::optional<QUrl> link = nextLink(json(c.reply), QUrl(QString::fromUtf8(c.request)));
    if (!c.expected) {
        // The message is built only when the check fails, which is exactly when the link holds a
        // value to read.
        EXPECT_FALSE(link.has_value()) << link->toString().toStdString();
        return;
    }
    ASSERT_TRUE(link.has_value());
    // Compared in fully encoded form, so escapes count to the letter: one link keeps its %24 while
    // others keep a bare dollar sign.
    EXPECT_EQ(link->toString(QUrl::FullyEncoded), QString::fromUtf8(*c.expected));
}

// In the first case the context ../$metadata resolves from /odata/v4/orders/Orders(2)/Lines to
// /odata/v4/orders/$metadata, and the link Orders(2)/Lines is then taken from /odata/v4/orders/.
// Resolved against the request, it would repeat the segment as Orders(2)/Orders(2)/Lines. An empty
// link counts as the last page, the same as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Replies, NextLinkOf,
    testing::Values(
        // A navigation read: the context is "../$metadata", so the link is relative to the service root.
        LinkCase{"V4RelativeToContext", "http://h:81/odata/v4/orders/Orders(2)/Lines",
                 R"({"@odata.context":"../$metadata#OrderLines","@odata.nextLink":"Orders(2)/Lines?%24skiptoken=5","value":[]})",
                 "http://h:81/odata/v4/orders/Orders(2)/Lines?%24skiptoken=5"},
        LinkCase{"V4WithoutContext", "http://h/svc/Orders?$top=9",
                 R"({"@odata.nextLink":"Orders?$skiptoken=5","value":[]})", "http://h/svc/Orders?$skiptoken=5"},
        LinkCase{"V4Absolute", "http://h/svc/Orders",
                 R"({"@odata.nextLink":"https://g/svc/Orders?$skip=5","value":[]})", "https://g/svc/Orders?$skip=5"},
        LinkCase{"V2Next", "http://h/svc/Orders",
                 R"({"d":{"results":[],"__next":"http://localhost:9/svc/Orders?$skiptoken=5"}})",
                 "http://localhost:9/svc/Orders?$skiptoken=5"},
        LinkCase{"LastPage", "http://h/svc/Orders", R"({"value":[{"a":1}]})", std::nullopt},
        LinkCase{"EmptyLink", "http://h/svc/Orders", R"({"d":{"results":[],"__next":""}})", std::nullopt}),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

TEST_P(FollowableLink, StaysOnTheOriginThatWasRead)
{
    const FollowCase &c = GetParam();
    // Two parts of this address matter to the cases: the origin with port 4004, and the service
    // path that ends in API_SO.
    const QUrl request(QStringLiteral("http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item"));
    const std::optional<QUrl> followed = followable(QUrl(QString::fromUtf8(c.link)), request);
    if (!c.expected) {
        EXPECT_FALSE(followed.has_value()) << followed->toString().toStdString();
        return;
    }
    ASSERT_TRUE(followed.has_value());
    EXPECT_EQ(followed->toString(QUrl::FullyEncoded), QString::fromUtf8(*c.expected));
}

// For another host with the same service path, scheme, host and port are replaced by those of the
// request while path and query are kept, so https on port 8443 becomes http on port 4004. A
// different service, a scheme other than http or https, or a link without a host gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Links, FollowableLink,
    testing::Values(
        FollowCase{"SameOrigin", "http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item?$skiptoken=5",
                   "http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item?$skiptoken=5"},
        // A gateway naming itself by an internal host name: read from the instance's own host and port.
        FollowCase{"SameServiceOtherHostName", "https://gw.internal:8443/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item?$skiptoken=5",
                   "http://127.0.0.1:4004/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item?$skiptoken=5"},
        FollowCase{"OtherService", "http://evil.example/sap/opu/odata/sap/API_OTHER/A_Order?$skiptoken=5", std::nullopt},
        FollowCase{"OtherPathOnOtherHost", "http://evil.example/collect?x=1", std::nullopt},
        FollowCase{"NotHttp", "file:///sap/opu/odata/sap/API_SO/x", std::nullopt},
        FollowCase{"Relative", "/sap/opu/odata/sap/API_SO/x", std::nullopt}),
    [](const testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

TEST(ServiceRoot, IsThePathBeforeTheEntitySet)
{
    // The root ends in a slash, so relative links resolve below it. In the first case two segments
    // and the query go, A_Order('1') and to_Item; in the second, without a key, only the last
    // segment goes.
    const std::pair<const char *, const char *> cases[] = {
        {"https://h/sap/opu/odata/sap/API_SO/A_Order('1')/to_Item?$top=5", "https://h/sap/opu/odata/sap/API_SO/"},
        {"http://h:8080/odata/v4/orders/Orders", "http://h:8080/odata/v4/orders/"},
        {"http://h/odata/v4/orders/Orders(1)", "http://h/odata/v4/orders/"},
        {"http://h/data/SalesLines(dataAreaId='usmf',LineNumber=3)", "http://h/data/"},
    };
    for (const auto &[address, root] : cases)
        EXPECT_EQ(serviceRoot(QUrl(QString::fromUtf8(address))).toString(), QString::fromUtf8(root)) << address;
}

TEST(Count, ReadsBothVersionsAndNothingElse)
{
    // V4 sends the count as a number at the top, V2 as text inside d. Text that is no number gives
    // nullopt, so a caller can tell an unknown count from zero.
    EXPECT_EQ(count(json(R"({"@odata.count":12,"value":[]})")), 12);
    EXPECT_EQ(count(json(R"({"d":{"__count":"7","results":[]}})")), 7);
    EXPECT_EQ(count(json(R"({"d":{"__count":"seven","results":[]}})")), std::nullopt);
    EXPECT_EQ(count(json(R"({"value":[]})")), std::nullopt);
}

TEST(PlainRecord, ReadsV2DatesAndDecimalsByFieldTypeAndDropsDeferredLinks)
{
    const Value record = json(R"({
        "placedOn":"/Date(1770798600000)/",
        "shippedAt":"/Date(1770798600000+0060)/",
        "dueOn":"/Date(-86400000)/",
        "farOn":"/Date(253402300800000)/",
        "earlyAt":"/Date(-62135596800001)/",
        "total":"10.50",
        "quantity":"3",
        "note":"/Date(1770798600000)/",
        "code":"0042",
        "bad":"12abc",
        "Lines":{"__deferred":{"uri":"http://h/Orders(1)/Lines"}},
        "__metadata":{"etag":"W/\"1\""}})");
    // The map has no entry for code and lists note as text, although its value looks like a date:
    // the field type decides the conversion, not the look of the value.
    const QMap<QString, InputType> types{{QStringLiteral("placedOn"), InputType::date},
                                         {QStringLiteral("shippedAt"), InputType::dateTime},
                                         {QStringLiteral("dueOn"), InputType::date},
                                         {QStringLiteral("farOn"), InputType::date},
                                         {QStringLiteral("earlyAt"), InputType::dateTime},
                                         {QStringLiteral("total"), InputType::number},
                                         {QStringLiteral("quantity"), InputType::number},
                                         {QStringLiteral("bad"), InputType::number},
                                         {QStringLiteral("note"), InputType::textField}};
    const Value plain = plainRecord(record, types);
    EXPECT_EQ(plain["placedOn"], "2026-02-11");
    EXPECT_EQ(plain["shippedAt"], "2026-02-11T08:30:00Z");  // the offset names a zone; the instant is UTC
    // One day, 86400000 milliseconds, before the start of 1970, so negative values have to be read
    // too.
    EXPECT_EQ(plain["dueOn"], "1969-12-31");
    // Instants outside the years 1 to 9999 have no text form of a date: they stay as sent.
    EXPECT_EQ(plain["farOn"], "/Date(253402300800000)/");
    // One millisecond before the start of year 1. The value of farOn is the first instant of the
    // year 10000, so both stand just past the limits.
    EXPECT_EQ(plain["earlyAt"], "/Date(-62135596800001)/");
    EXPECT_EQ(plain["total"], 10.5);
    EXPECT_EQ(plain["quantity"], 3);
    // Needed beside the check above, because 3.0 would compare equal to 3 there.
    EXPECT_TRUE(plain["quantity"].is_number_integer());
    EXPECT_EQ(plain["note"], "/Date(1770798600000)/");  // a text field keeps its text
    EXPECT_EQ(plain["code"], "0042");                   // no type: unchanged
    // Text that only starts with digits is not cut down to 12.
    EXPECT_EQ(plain["bad"], "12abc");
    EXPECT_FALSE(plain.contains("Lines"));
    EXPECT_EQ(plain["__metadata"]["etag"], "W/\"1\"");  // the entity tag stays for the save
}

TEST(V2DateMillis, AcceptsOnlyTheDateForm)
{
    EXPECT_EQ(v2DateMillis(QStringLiteral("/Date(1770798600000)/")), 1770798600000);
    // The offset does not move the instant: both forms give the same milliseconds.
    EXPECT_EQ(v2DateMillis(QStringLiteral("/Date(1770798600000-0300)/")), 1770798600000);
    EXPECT_EQ(v2DateMillis(QStringLiteral("Date(1)")), std::nullopt);
    EXPECT_EQ(v2DateMillis(QStringLiteral("/Date(abc)/")), std::nullopt);
    EXPECT_EQ(v2DateMillis(QStringLiteral("2026-02-11")), std::nullopt);
    // The whole text must have the date form, so a valid first line with more text after it is
    // rejected.
    EXPECT_EQ(v2DateMillis(QStringLiteral("/Date(1)/\nx")), std::nullopt);
}
