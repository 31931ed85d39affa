// Reading a login answer into the session state.
#include "login_fixture.h"

#include "core/login/after_login.h"
#include "core/metadata/cache_state.h"

#include "support/printers.h"

namespace {

class AfterLoginTest : public LoginTest {
protected:
    // Shared by all reads of one test, so a token stored by one answer is still there for the next
    // unless it is reset.
    std::shared_ptr<AppInstance> erp = instance(1, EntityType::oracleCloudSimilar, AuthorizationType::JWT);

    // Gives false for an answer without a token; an answer that cannot be read throws
    // LoginAnswerError through it.
    bool read(const char *answer) { return AfterLogin::updatesAfterLogin(Value::parse(answer), erp); }
};

TEST_F(AfterLoginTest, TheTokenAsTextOrAsObjectIsStoredForTheInstance)
{
    for (const char *answer : {R"({"token":"abc"})", R"({"token":{"token":"abc","expires":1}})"}) {
        // Without the reset, the second answer could pass on the token left by the first.
        erp->accessToken.reset();
        EXPECT_TRUE(read(answer)) << answer;
        EXPECT_EQ(erp->accessToken, "abc") << answer;
    }
}

TEST_F(AfterLoginTest, TheMembersGoWhereTheyBelong)
{
    // Members may come as objects or as text holding JSON: "buOrgs" is text and "orgCodes" an
    // object, and both are stored parsed. "invOrgs" is not JSON, yet it only loses its own list
    // and the login still succeeds.
    EXPECT_TRUE(read(R"({"token":"t","buOrgs":"{\"1\":\"Vision\"}","orgCodes":{"M1":"Main"},"invOrgs":"not json",
                        "roleAccess":{"Items":1},"roleDetails":"{\"Buyer\":1}","userDetails":{"employeeId":"42"}})"));
    const auto &lovs = CacheState::instance().lovMapValues;
    EXPECT_EQ(lovs.value("orgId"), Value::parse(R"({"1":"Vision"})"));
    EXPECT_EQ(lovs.value("organizationCode"), Value::parse(R"({"M1":"Main"})"));
    EXPECT_FALSE(lovs.contains("organizationId")) << "a list that is not JSON is left out";
    const SessionState &session = SessionState::instance();
    EXPECT_EQ(session.roleAccessForOracleCloudSimilar, Value::parse(R"({"Items":1})"));
    EXPECT_EQ(session.userDetailsFormServer.at(erp->instanceCode), Value::parse(R"({"employeeId":"42"})"));
    EXPECT_EQ(session.zandoroDisableClientSecurity, false);
}

TEST_F(AfterLoginTest, TheClientSecuritySwitch)
{
    struct Case {
        const char *answer;
        bool disabled;
    };
    // The text "1", "TRUE" and a true value switch client security off; "0", null and an absent
    // member leave it on. The user name "Admin" wins even over an explicit "false". A role counts
    // by its whole name: "ADMIN" does, "administrator" does not.
    for (const Case c : {Case{R"({"token":"t","zandoroDisableClientSecurity":"1"})", true},
                         Case{R"({"token":"t","zandoroDisableClientSecurity":"TRUE"})", true},
                         Case{R"({"token":"t","zandoroDisableClientSecurity":true})", true},
                         Case{R"({"token":"t","zandoroDisableClientSecurity":"0"})", false},
                         Case{R"({"token":"t","zandoroDisableClientSecurity":null})", false},
                         Case{R"({"token":"t"})", false},
                         Case{R"({"token":"t","zandoroDisableClientSecurity":"false","userName":"Admin"})", true},
                         Case{R"({"token":"t","roleDetails":{"ADMIN":1}})", true},
                         Case{R"({"token":"t","roleDetails":{"administrator":1}})", false}}) {
        // Starts from the opposite of the expected value, so an answer that leaves the switch
        // untouched fails the case.
        SessionState::instance().zandoroDisableClientSecurity = !c.disabled;
        EXPECT_TRUE(read(c.answer));
        EXPECT_EQ(SessionState::instance().zandoroDisableClientSecurity, c.disabled) << c.answer;
    }
}

TEST_F(AfterLoginTest, AnAnswerThatFailsStoresNothingAtAll)
{
    SessionState &session = SessionState::instance();
    // Set to true because the refused answer carries "0": if that were applied, the last check
    // would find false.
    session.zandoroDisableClientSecurity = true;
    // No token: the other members of a refused login are not kept either.
    EXPECT_FALSE(read(R"({"token":null,"buOrgs":{"1":"A"},"zandoroDisableClientSecurity":"0","userDetails":{"a":1}})"));
    // Details that cannot be read fail the answer before its token is stored.
    EXPECT_THROW(read(R"({"token":"t","buOrgs":{"1":"A"},"userDetails":"{broken"})"), LoginAnswerError);
    // A token of the wrong type, here a list, is an error, whereas a null token is a plain
    // refusal.
    EXPECT_THROW(read(R"({"token":["t"]})"), LoginAnswerError);

    // These checks cover all three answers together, since nothing is reset between them; the
    // first two also carried "buOrgs", which must not have reached the lists.
    EXPECT_FALSE(erp->accessToken);
    EXPECT_TRUE(session.jwsToken.empty());
    EXPECT_TRUE(session.userDetailsFormServer.empty());
    EXPECT_TRUE(CacheState::instance().lovMapValues.isEmpty());
    EXPECT_EQ(session.zandoroDisableClientSecurity, true);
}

} // namespace
