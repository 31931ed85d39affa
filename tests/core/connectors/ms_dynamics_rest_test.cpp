/*
 * Checks how this connector completes addresses with a company name and how it guards changes with
 * an entity tag. A change that is given no tag first reads the record, takes the tag from the
 * reply and sends it as If-Match; a change that is given the tag the user loaded goes out
 * directly. The tests follow this path in the fake server's recorded requests, by their order,
 * targets and headers. They also fix the three ways a change can stop: no tag in the read, an
 * unreadable read, and a 412 answer.
 */
#include "connector_fakes.h"

#include "core/connectors/http_error.h"
#include "core/connectors/ms_dynamics_rest.h"

#include "support/await_task.h"
#include "support/sent_to.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Kind and company are optional because the function under test takes them so; an absent company
// is a case of its own and not the same as an empty name.
struct CompanyCase {
    const char *address;
    std::optional<EntityType> kind;
    std::optional<const char *> company;
    const char *expected;
};

class CompanyRule : public testing::TestWithParam<CompanyCase> {};

} // namespace

TEST_P(CompanyRule, AppendsTheCompanyOnlyWhereBusinessCentralNeedsIt)
{
    const CompanyCase &c = GetParam();
    // Naming std::optional in the first branch gives both branches a common type, so an absent
    // company reaches the function as an absent value.
    const std::optional<QString> company = c.company ? std::optional(QString::fromUtf8(*c.company)) : std::nullopt;
    EXPECT_EQ(MsDynamicsRest::updateUrlWithCompany(QString::fromUtf8(c.address), c.kind, company),
              QString::fromUtf8(c.expected));
}

constexpr auto BC = EntityType::msDynamicsBusiness;
// The rows fix when and how the company is added. The first query parameter takes '?', a further
// one '&'. A path that already holds "companies(" or "companyInformation", another kind, or no
// company leaves the address as it was. In the last row the quote in O'Neil is doubled for the
// OData literal and then encoded, giving %27%27, while the outer quotes stay bare.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompanyRule,
    testing::Values(
        CompanyCase{"https://bc/v2.0/items", BC, "CRONUS", "https://bc/v2.0/items?company='CRONUS'"},
        CompanyCase{"https://bc/v2.0/items?$top=10", BC, "CRONUS", "https://bc/v2.0/items?$top=10&company='CRONUS'"},
        CompanyCase{"https://bc/v2.0/companies(9)/salesOrders(1)", BC, "CRONUS", "https://bc/v2.0/companies(9)/salesOrders(1)"},
        CompanyCase{"https://bc/v2.0/companyInformation", BC, "CRONUS", "https://bc/v2.0/companyInformation"},
        CompanyCase{"https://fo/data/items", EntityType::msDynamics, "CRONUS", "https://fo/data/items"},
        CompanyCase{"https://bc/v2.0/items", BC, std::nullopt, "https://bc/v2.0/items"},
        // A name with quotes, blanks and '&' stays one OData literal inside one parameter.
        CompanyCase{"https://bc/v2.0/items", BC, "O'Neil & Sons #1",
                    "https://bc/v2.0/items?company='O%27%27Neil%20%26%20Sons%20%231'"}));

namespace {

class MsDynamicsRestTest : public ConnectorTest {
protected:
    // Makes a new connector on each call. Without a client the instance signs in by its own
    // header; with one the requests go through that client, which changes the credential and, for
    // an empty creation, also the body.
    std::shared_ptr<RestService> businessCentral(qint64 id = 11, std::shared_ptr<OAuthClient> client = nullptr)
    {
        auto data = instance(EntityType::msDynamicsBusiness, id);
        data->m_oAuthClient = std::move(client);
        return RestService::init(data);
    }
};

} // namespace

// Each change has to make exactly two requests: a read that names the company, then the change
// itself, sent to the address as given and without the company.
TEST_F(MsDynamicsRestTest, ChangeReadsEntityTagWithCompanyThenSendsIfMatchToTheGivenAddress)
{
    fake->companyName = QStringLiteral("CRONUS");
    server.route("GET", "/bc/items(5)", FakeResponse::json(R"({"id":5,"@odata.etag":"W/\"JzE0OzEn\""})"));
    server.route("PUT", "/bc/items(5)", FakeResponse::json("{}", 200));
    server.route("PATCH", "/bc/items(5)", FakeResponse::json("{}", 200));
    const auto connector = businessCentral();

    for (const char *method : {"PUT", "PATCH"}) {
        SCOPED_TRACE(method);
        // Empties the record between the two methods, so that index 0 is the read and index 1 the
        // change on both passes.
        server.clearRequests();
        const Value data = Value::parse(R"({"name":"A","note":null})");
        const auto reply = QByteArray(method) == "PUT" ? awaitTask(connector->put(sentTo(url(QStringLiteral("/bc/items(5)"))), data))
                                                       : awaitTask(connector->patch(sentTo(url(QStringLiteral("/bc/items(5)"))), data));
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].target, "/bc/items(5)?company='CRONUS'");
        EXPECT_EQ(server.requests()[1].method, method);
        EXPECT_EQ(server.requests()[1].target, "/bc/items(5)");
        // The tag comes out of the JSON body, where its inner quotes are escaped, and must go back
        // with the quotes and the W/ prefix intact, since the server compares it as text.
        EXPECT_EQ(server.requests()[1].header("if-match"), "W/\"JzE0OzEn\"");
        EXPECT_EQ(server.requests()[1].header("authorization"), "Bearer INSTANCE-AUTH");
        // The null is kept: in a change it says that the field is to be cleared. A creation drops
        // it, as the test on empty creations below shows.
        EXPECT_EQ(server.requests()[1].body, R"({"name":"A","note":null})");
    }
}

// A readable record without a tag gives an empty optional and not an exception, and the single GET
// on record shows that the change was held back. Sent without If-Match, it could overwrite another
// user's work.
TEST_F(MsDynamicsRestTest, NoEntityTagMeansNothingIsChanged)
{
    server.route("GET", "/bc/items(6)", FakeResponse::json(R"({"id":6})"));
    const auto reply = awaitTask(businessCentral()->put(sentTo(url(QStringLiteral("/bc/items(6)"))), Value::object()));
    EXPECT_FALSE(reply.has_value());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
}

// Here the read cannot be understood at all, so patch and delete_ both throw, unlike the quiet
// empty result for a readable record that has no tag.
TEST_F(MsDynamicsRestTest, ReadThatIsNotAJsonObjectFailsTheChange)
{
    server.route("GET", "/bc/items(7)", FakeResponse::text("<html>login</html>", 401));
    const auto connector = businessCentral();
    EXPECT_THROW(awaitTask(connector->patch(sentTo(url(QStringLiteral("/bc/items(7)"))), Value::object())), ConnectorError);
    EXPECT_THROW(awaitTask(connector->delete_(sentTo(url(QStringLiteral("/bc/items(7)"))))), ConnectorError);
    EXPECT_EQ(server.requests().size(), 2u);  // the two reads; no change sent
}

TEST_F(MsDynamicsRestTest, DeleteThroughOAuthReadsTagThenDeletesWithIfMatch)
{
    server.route("GET", "/bc/items(8)", FakeResponse::json(R"({"@odata.etag":"W/\"8\""})"));
    server.route("DELETE", "/bc/items(8)", FakeResponse::text("", 204));
    auto client = std::make_shared<RecordingOAuthClient>(QStringLiteral("ACCESS"));
    const RestResponse reply = awaitTask(businessCentral(12, client)->delete_(sentTo(url(QStringLiteral("/bc/items(8)")))));
    EXPECT_EQ(reply.statusCode, 204);
    ASSERT_EQ(server.requests().size(), 2u);
    // Both the read and the delete have to go through the OAuth client. A count of 1 would mean
    // that one of them went out by another road.
    EXPECT_EQ(client->sent, 2);
    EXPECT_EQ(server.requests()[1].method, "DELETE");
    EXPECT_EQ(server.requests()[1].header("if-match"), "W/\"8\"");
    EXPECT_EQ(server.requests()[1].header("authorization"), "Bearer ACCESS");
}

TEST_F(MsDynamicsRestTest, EmptyCreationHasBodyOnlyThroughOAuth)
{
    server.route("POST", "/bc/items", FakeResponse::json("{}", 201));
    fake->companyName = QStringLiteral("CRONUS");
    // Its only field is null and is dropped before sending, so the creation has nothing left in
    // it. The road then decides the body: none with the instance's own header, "{}" through the
    // OAuth client.
    const Value empty = Value::parse(R"({"a":null})");
    awaitTask(businessCentral(13)->post(sentTo(url(QStringLiteral("/bc/items"))), empty));
    awaitTask(businessCentral(14, std::make_shared<RecordingOAuthClient>(QStringLiteral("T")))
                  ->post(sentTo(url(QStringLiteral("/bc/items"))), empty));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].body, "");
    // A creation carries the company in its own address, whereas a PUT or PATCH uses the company
    // only for the read before it.
    EXPECT_EQ(server.requests()[0].target, "/bc/items?company='CRONUS'");
    EXPECT_EQ(server.requests()[1].body, "{}");
}

// With a loaded tag the connector must not fetch a newer one. Had it read the record, If-Match
// would say 9, the server would accept, and whatever changed between versions 4 and 9 would be
// lost without notice.
TEST_F(MsDynamicsRestTest, LoadedTagGoesOutAsItIsWithoutReadingTheRecord)
{
    // The record is at version 9 on the server; the user loaded version 4.
    server.route("GET", "/fo/items(1)", FakeResponse::json(R"({"@odata.etag":"W/\"9\""})"));
    for (const char *method : {"PUT", "PATCH", "DELETE"})
        server.route(method, "/fo/items(1)", FakeResponse::text("", 204));
    const auto connector = RestService::init(instance(EntityType::msDynamics, 15));
    const QString record = url(QStringLiteral("/fo/items(1)"));
    const QString loaded = QStringLiteral("W/\"4\"");

    ASSERT_TRUE(awaitTask(connector->put(sentTo(record), Value::object(), loaded)).has_value());
    ASSERT_TRUE(awaitTask(connector->patch(sentTo(record), Value::object(), loaded)).has_value());
    awaitTask(connector->delete_(sentTo(record), loaded));

    // Three changes make three requests. A read before any of them would raise the count, and the
    // loop below would also meet a GET.
    ASSERT_EQ(server.requests().size(), 3u);
    for (const RecordedRequest &seen : server.requests()) {
        EXPECT_NE(seen.method, "GET");
        EXPECT_EQ(seen.header("if-match"), "W/\"4\"") << seen.method.toStdString();
    }
}

TEST_F(MsDynamicsRestTest, TagOfTheReadComesFromItsHeaderFirst)
{
    // The body holds no @odata.etag, so the tag expected below can only have come from the ETag
    // header.
    server.route("GET", "/fo/items(2)", FakeResponse::json(R"({"ID":2})").withHeader("ETag", "W/\"h2\""));
    server.route("PATCH", "/fo/items(2)", FakeResponse::text("", 204));
    const auto reply = awaitTask(RestService::init(instance(EntityType::msDynamics, 16))->patch(sentTo(
        url(QStringLiteral("/fo/items(2)"))), Value::object()));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(server.requests().back().header("if-match"), "W/\"h2\"");
}

// The server answers 412 when the record no longer matches If-Match. All three changes have to
// turn that answer into an exception of its own type, so that a caller can tell a stale record
// from other failures.
TEST_F(MsDynamicsRestTest, PreconditionFailedRaisesTheStaleRecordFailure)
{
    const FakeResponse stale = FakeResponse::json(R"({"error":{"message":"Precondition Failed"}})", 412);
    for (const char *method : {"PUT", "PATCH", "DELETE"})
        server.route(method, "/fo/items(3)", stale);
    const auto connector = RestService::init(instance(EntityType::msDynamics, 17));
    const QString record = url(QStringLiteral("/fo/items(3)"));
    const QString loaded = QStringLiteral("W/\"old\"");
    EXPECT_THROW((void)awaitTask(connector->put(sentTo(record), Value::object(), loaded)), StaleRecordError);
    EXPECT_THROW((void)awaitTask(connector->patch(sentTo(record), Value::object(), loaded)), StaleRecordError);
    // Written out as try and catch because the text of the exception is compared as well. Any
    // other exception type leaves the test and fails it.
    try {
        (void)awaitTask(connector->delete_(sentTo(record), loaded));
        ADD_FAILURE() << "a 412 answer was taken for a deleted record";
    } catch (const StaleRecordError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), StaleRecordError::message);
    }
}
