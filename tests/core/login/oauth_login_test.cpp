// The OAuth 2 sign-in end to end: a fake provider (authorisation page and token endpoint) on
// FakeHttpServer, a fake browser that follows the authorisation address and brings the redirect
// back to the loopback server, and the desktop sign-in that records the session.
#include "core/connectors/oauth_client.h"
#include "core/login/desktop_oauth_login.h"
#include "core/login/loopback_redirect_server.h"
#include "core/login/loopback_tls_identity.h"
#include "core/login/mobile_oauth_road.h"
#include "core/login/oauth_service.h"
#include "core/shell/url_opener.h"
#include "login_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_http_server.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Listening on port 0 makes the system choose a free port. The probe closes when the function
// returns, which lets go of the port, so the server under test can bind the same number next.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// FullyDecoded undoes the percent escapes, so a redirect address or state comes back as the client
// wrote it before it was put into the address. A name that is not in the query gives an empty
// string, which is why some tests check for absence with hasQueryItem instead.
QString queryItem(const QUrl &url, const QString &name)
{
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

// The fields of a form-encoded body, decoded once.
std::map<QString, QString> oauthFormFields(const QByteArray &body)
{
    return LoopbackRedirectServer::parseQuery(body);
}

// A browser that opens the provider's page, is sent back to the redirect address, and follows it.
class FakeBrowser : public UrlOpener {
public:
    // When false, openUrl reports failure and leaves launched empty, as on a machine where no
    // browser can be started.
    bool opens = true;
    // When false, the address is recorded but nothing is requested. The sign-in then waits for a
    // redirect that this browser never brings.
    bool follows = true;
    // When true, the browser asks for the site icon on the loopback server before it delivers the
    // redirect.
    bool iconFirst = false;
    QList<QUrl> launched;
    // Both status fields stay 0 until an answer has arrived. browserAnswer relies on this to tell
    // "not yet answered" from a real HTTP status.
    int iconStatus = 0;
    int redirectStatus = 0;
    QByteArray redirectBody;
    // Follows still under way; the test waits for them before the browser goes.
    int following = 0;

    // Records the address and returns before any request is made, so the sign-in sees the launch
    // succeed first and the redirect can only arrive later, through the event loop.
    bool openUrl(const QUrl &url) override
    {
        if (!opens)
            return false;
        launched << url;
        // The zero timer moves the follow out of the caller's stack. Its context object is m_nam,
        // so a timer that has not fired yet is dropped if the browser is destroyed. The returned
        // task is discarded because the coroutine runs on by itself; the following counter is what
        // shows when it has ended.
        if (follows)
            QTimer::singleShot(0, &m_nam, [this, url] { (void)follow(url); });
        return true;
    }

private:
    // Fetches one address and leaves the results in status, body and m_location. The address is
    // taken by value because the coroutine outlives the call expression. The status is written
    // through a reference after the suspension, so it must refer to a member or to a local of the
    // awaiting coroutine.
    QCoro::Task<void> get(QUrl url, int &status, QByteArray *body)
    {
        QNetworkRequest request(url);
        // Redirects are not followed automatically, so the provider's 302 is returned as it is and
        // its Location header can be read. This lets follow put the icon request in front of the
        // redirect.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *sent = m_nam.get(request);
        sent->ignoreSslErrors(); // the secure redirect server's certificate is self-signed
        std::unique_ptr<QNetworkReply> reply(co_await sent);
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body)
            *body = reply->readAll();
        // Every call overwrites m_location, so the caller has to use it before the next request.
        // The icon's answer would otherwise replace the redirect address.
        m_location = reply->rawHeader("location");
    }
    // Plays the browser's part in order: load the provider's page, take the redirect address from
    // its Location header, optionally ask for the icon, then request the redirect address and keep
    // the page that comes back.
    QCoro::Task<void> follow(QUrl url)
    {
        // Raised before the first suspension and lowered after the last answer. The fixture's
        // destructor waits for zero, so the manager and the fields written here still exist when
        // each reply is handled.
        ++following;
        // Both servers are on the loopback address, so a proxy configured on the machine must not
        // take these requests.
        m_nam.setProxy(QNetworkProxy::NoProxy);
        int pageStatus = 0;
        co_await get(url, pageStatus, nullptr);
        // The header is parsed as already encoded bytes, so an escape such as %2B in the code
        // reaches the loopback server unchanged. The tests on code encoding depend on this.
        const QUrl back = QUrl::fromEncoded(m_location, QUrl::StrictMode);
        if (iconFirst) {
            // The icon address keeps the host and port of the redirect but loses the query, so
            // this request carries neither code nor state.
            QUrl icon = back.adjusted(QUrl::RemoveQuery);
            icon.setPath(QStringLiteral("/favicon.ico"));
            co_await get(icon, iconStatus, nullptr);
        }
        co_await get(back, redirectStatus, &redirectBody);
        --following;
    }

    QNetworkAccessManager m_nam;
    QByteArray m_location;
};

// What the fake authorisation page puts into its redirect. The route reads it when a request
// arrives, so a test may change it at any time before the browser follows.
struct ProviderAnswer {
    QByteArray code = "auth-code-1";
    // When false, the code goes into the query byte for byte, which lets a test decide which
    // characters are escaped.
    bool encodeCode = true;
    std::optional<QByteArray> state; // absent: the state the client sent
};

// Joins the fake provider, the fake browser and one configured instance. A sign-in goes from
// DesktopOauthLogin to the browser, to the provider's /authorize, back to the loopback server on
// m_port, and from there to /token. Tests change m_answer, m_browser, m_instance or a route first
// and then call login and signIn.
class OauthLoginTest : public LoginTest {
protected:
    OauthLoginTest()
    {
        m_port = freeLoopbackPort();
        m_provider.route("GET", "/authorize", [this](const RecordedRequest &request) {
            const QUrl url = request.url();
            // Without an override the client's own state is echoed. It is read decoded here and
            // encoded again below, because it contains "&" and "=" and would otherwise break into
            // several query parameters.
            const QByteArray state = m_answer.state.value_or(queryItem(url, QStringLiteral("state")).toUtf8());
            const QByteArray code = m_answer.encodeCode ? QUrl::toPercentEncoding(m_answer.code) : m_answer.code;
            // The realmId parameter belongs to neither the code nor the state. It stands for extra
            // values a provider adds to the redirect, which must end up in the instance's
            // oauthParameters.
            const QByteArray location = queryItem(url, QStringLiteral("redirect_uri")).toUtf8() + "?code=" + code
                                        + "&state=" + QUrl::toPercentEncoding(state) + "&realmId=4620";
            return FakeResponse::text("", 302).withHeader("Location", location);
        });
        // The default answer is a full success. Tests that need a refusal register the same method
        // and path again, which replaces this answer for the requests that follow.
        m_provider.route("POST", "/token",
                         FakeResponse::json(R"({"access_token":"at-1","token_type":"Bearer","expires_in":3600,)"
                                            R"("refresh_token":"rt-1","id_token":"id-1","scope":"a b"})"));
        // The id 7 is the key under which the tests later look for the client in the session's
        // maps.
        m_instance = instance(7, EntityType::msDynamics, AuthorizationType::OAuth2);
        // The blank in the identifier and the colon in the secret make encoding visible. Joined
        // without escaping, the colon could not be told from the separator in a Basic header.
        m_instance->identifier = QStringLiteral("client id");
        m_instance->secret = QStringLiteral("s3cr:t");
        // The configured address already has a query, so the client has to add its parameters to
        // "prompt=login" instead of replacing it.
        m_instance->authorizationEndPoint = m_provider.url(QStringLiteral("/authorize?prompt=login")).toString();
        m_instance->tokenEndPoint = m_provider.url(QStringLiteral("/token")).toString();
        // Scopes are configured with commas but sent with blanks: "a,b" here becomes "a b" in the
        // authorisation address.
        m_instance->authScopes = QStringLiteral("a,b");
        load({m_instance});
    }
    // A follow still waiting for its last page when the test ends would never be resumed: its
    // request goes with the browser, unanswered.
    ~OauthLoginTest() override
    {
        // Each round runs the event loop for about 10 ms, so pending replies can arrive. The wait
        // gives up after about ten seconds and the check below then reports the unfinished follow.
        for (int waited = 0; m_browser->following > 0 && waited < 10000; waited += 10)
            QTest::qWait(10);
        EXPECT_EQ(m_browser->following, 0) << "the browser was still following a redirect";
    }

    // Makes a sign-in bound to m_port with its server already started, so the state is Ready or
    // PortUnavailable on return. The launcher is handed over as a plain pointer; the browser
    // belongs to the fixture, so it outlives the returned object in every test.
    std::unique_ptr<DesktopOauthLogin> login()
    {
        auto made = std::make_unique<DesktopOauthLogin>(m_instance);
        made->setPortOverride(m_port);
        made->setLauncher(m_browser.get());
        made->setRedirectTimeout(5s);
        awaitTask(made->startServer());
        return made;
    }
    // Fifteen seconds is more than the five seconds login allows for the redirect, so a missing
    // redirect ends as the sign-in's own failure before this limit is reached.
    bool signIn(DesktopOauthLogin &login) { return awaitTask(login.signIn(), 15s); }
    // The browser's last page, once its answer has arrived (a refused sign-in ends before that).
    int browserAnswer()
    {
        // Polls for about five seconds and returns 0 if no page arrived. The status is kept
        // between sign-ins, so after an earlier answer this returns at once with that one.
        for (int waited = 0; m_browser->redirectStatus == 0 && waited < 5000; waited += 10)
            QTest::qWait(10);
        return m_browser->redirectStatus;
    }

    [[nodiscard]] std::vector<RecordedRequest> tokenRequests() const { return m_provider.requestsTo("/token"); }

    FakeHttpServer m_provider;
    quint16 m_port = 0;
    ProviderAnswer m_answer;
    std::shared_ptr<FakeBrowser> m_browser = std::make_shared<FakeBrowser>();
    std::shared_ptr<AppInstance> m_instance;
};

// The complete road with default settings. It checks the three places where the sign-in leaves
// traces: the address the browser opened, the body and headers of the token request, and the
// session and instance afterwards.
TEST_F(OauthLoginTest, CodeFlowSignsInWithPkceAndBasicClientAuthentication)
{
    auto desktop = login();
    ASSERT_EQ(desktop->state().status, DesktopOauthLogin::Status::Ready);
    ASSERT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    EXPECT_EQ(desktop->state().status, DesktopOauthLogin::Status::SignedIn);

    // What the browser was sent to.
    ASSERT_EQ(m_browser->launched.size(), 1);
    const QUrl authorisation = m_browser->launched.first();
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/auth").arg(m_port);
    EXPECT_EQ(queryItem(authorisation, QStringLiteral("prompt")), QStringLiteral("login"));
    EXPECT_EQ(queryItem(authorisation, QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(queryItem(authorisation, QStringLiteral("client_id")), QStringLiteral("client id"));
    EXPECT_EQ(queryItem(authorisation, QStringLiteral("redirect_uri")), redirect);
    EXPECT_EQ(queryItem(authorisation, QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(queryItem(authorisation, QStringLiteral("scope")), QStringLiteral("a b"));
    const QString state = queryItem(authorisation, QStringLiteral("state"));
    // The state carries the redirect address as well as a random nonce. Both are inside one query
    // value, so the "&" between them must have been escaped in the authorisation address for this
    // to hold.
    EXPECT_TRUE(state.startsWith(QStringLiteral("redirect_url=%1&nonce=").arg(redirect))) << state.toStdString();
    // The text "nonce=" has 6 characters, so subtracting its position and 6 from the total size
    // leaves the length of the nonce itself.
    EXPECT_GE(state.size() - state.indexOf(QStringLiteral("nonce=")) - 6, 43);

    // The code exchange.
    const auto tokens = tokenRequests();
    ASSERT_EQ(tokens.size(), 1u);
    const auto form = oauthFormFields(tokens[0].body);
    EXPECT_EQ(form.at(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.at(QStringLiteral("code")), QStringLiteral("auth-code-1"));
    EXPECT_EQ(form.at(QStringLiteral("redirect_uri")), redirect);
    // Hashing the verifier sent to the token endpoint must give the challenge that the browser
    // carried earlier. This shows that both came from the same sign-in.
    EXPECT_EQ(oauth::codeChallengeS256(form.at(QStringLiteral("code_verifier"))),
              queryItem(authorisation, QStringLiteral("code_challenge")));
    EXPECT_FALSE(form.contains(QStringLiteral("client_secret")));
    // Identifier and secret are escaped one by one before they are joined. The blank becomes %20
    // and the secret's colon %3A, which leaves one plain colon as the separator. The credentials
    // travel in this header, so the body must not repeat the secret.
    EXPECT_EQ(tokens[0].header("authorization"), "Basic " + QByteArray("client%20id:s3cr%3At").toBase64());
    EXPECT_EQ(tokens[0].header("accept"), "application/json");

    // What the browser was told, and what the session now holds.
    EXPECT_EQ(browserAnswer(), 200);
    EXPECT_EQ(m_browser->redirectBody, LoopbackRedirectServer::kCompleteHtml.toUtf8());
    // The same client object has to be in the session under the instance's id, on the instance and
    // in the sign-in, so that a later renewal is seen by all of them.
    const SessionState &session = SessionState::instance();
    ASSERT_TRUE(session.oAuthValues.contains(7));
    EXPECT_EQ(session.oAuthValues.at(7), desktop->client());
    EXPECT_EQ(m_instance->accessToken, QStringLiteral("at-1"));
    EXPECT_EQ(m_instance->idToken, QStringLiteral("id-1"));
    // This value was only in the redirect's query and not in the token answer, so it shows that
    // extra redirect parameters are kept.
    EXPECT_EQ(m_instance->oauthParameters.value("realmId", ""), "4620");
    EXPECT_EQ(m_instance->oAuthClient, desktop->client());
    EXPECT_EQ(session.activeSessions.size(), 1);
    // The server answered its one redirect and is gone.
    EXPECT_EQ(desktop->boundPort(), 0);
}

// Anything on this machine can reach the redirect port: a request with a wrong or missing state
// is refused without ending the sign-in, which still takes its own answer before the time is up.
TEST_F(OauthLoginTest, RedirectWithAnotherOrNoStateIsRefusedAndTheSignInWaitsForItsOwn)
{
    // The state has the right shape but a nonce the client did not make, so a check that looked
    // only at the form would let it through.
    m_answer.state = "redirect_url=http://127.0.0.1/auth&nonce=guessed";
    auto desktop = login();
    // The task is started but not awaited. It makes progress whenever a later line runs the event
    // loop, which lets the test send its own requests while the sign-in is still waiting.
    auto signingIn = desktop->signIn();
    EXPECT_EQ(browserAnswer(), 400);

    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    // Sends one GET to the redirect address, as another program on the machine could, and returns
    // the HTTP status, or 0 if no answer came within about five seconds. The query must already be
    // percent-encoded.
    const auto redirectStatus = [&](const QByteArray &query) {
        QNetworkRequest made(QUrl(QStringLiteral("http://127.0.0.1:%1/auth?").arg(m_port) + QString::fromLatin1(query)));
        std::unique_ptr<QNetworkReply> reply(nam.get(made));
        for (int waited = 0; !reply->isFinished() && waited < 5000; waited += 10)
            QTest::qWait(10);
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    // In order: no state, an empty state, a state with only the beginning of the expected form,
    // and a provider error without a state. The last one shows that even an error needs the right
    // state before it may end the sign-in.
    for (const QByteArray &forged : {QByteArray("code=forged"), QByteArray("code=forged&state="),
                                     QByteArray("code=forged&state=redirect_url%3Dx"), QByteArray("error=access_denied")}) {
        SCOPED_TRACE(forged.toStdString());
        EXPECT_EQ(redirectStatus(forged), 400);
        EXPECT_EQ(desktop->state().status, DesktopOauthLogin::Status::SigningIn);
        EXPECT_NE(desktop->boundPort(), 0);
    }
    // None of the refused requests may have led to a code exchange, a session entry or a token.
    EXPECT_TRUE(tokenRequests().empty());
    EXPECT_TRUE(SessionState::instance().oAuthValues.empty());
    EXPECT_FALSE(m_instance->accessToken);

    // The sign-in's own answer still arrives and signs in with its code.
    const QString state = queryItem(m_browser->launched.first(), QStringLiteral("state"));
    // The state is escaped because it contains "&nonce=". Sent as it stands, the server would read
    // the nonce as a parameter of its own and the state would no longer match.
    EXPECT_EQ(redirectStatus("code=real-code&state=" + QUrl::toPercentEncoding(state)), 200);
    EXPECT_TRUE(awaitTask(std::move(signingIn), 15s)) << desktop->state().message.toStdString();
    const auto tokens = tokenRequests();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(oauthFormFields(tokens[0].body).at(QStringLiteral("code")), QStringLiteral("real-code"));
}

// Browsers ask for a site icon on their own. Such a request must not be taken for the redirect and
// must not use up the server's one answer.
TEST_F(OauthLoginTest, IconRequestFirstIsAnsweredNotFoundAndTheRedirectStillSignsIn)
{
    m_browser->iconFirst = true;
    auto desktop = login();
    ASSERT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    // The browser finishes the icon request before it sends the redirect, so this status is known
    // once the sign-in has succeeded. The last page may still be on its way, hence the wait below.
    EXPECT_EQ(m_browser->iconStatus, 404);
    EXPECT_EQ(browserAnswer(), 200);
}

// One spelling of a code in the redirect's query and the decoded value that the token endpoint has
// to receive.
struct OauthCodeCase {
    const char *name;
    QByteArray sent; // as it stands in the redirect's query
    QString expected;
};

class OauthCodeTest : public OauthLoginTest, public testing::WithParamInterface<OauthCodeCase> {};

// The code must be decoded once when the redirect is read and encoded once for the token request.
// Missing the first step would turn "%2F" into "%252F" in the body, which the last check looks
// for.
TEST_P(OauthCodeTest, CodeReachesTheTokenEndpointExactlyOnce)
{
    m_answer.code = GetParam().sent;
    m_answer.encodeCode = false;
    auto desktop = login();
    ASSERT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    const auto tokens = tokenRequests();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(oauthFormFields(tokens[0].body).at(QStringLiteral("code")), GetParam().expected);
    // Encoded once: no "%25" of a second encoding.
    EXPECT_FALSE(tokens[0].body.contains("%25"));
}

// Both spellings stand for "a/b+c=d==". In the second one the slash and the equals signs are
// unescaped, so the parser must split "code=a/b%2Bc=d==" at the first "=" only and keep the others
// in the value.
INSTANTIATE_TEST_SUITE_P(Codes, OauthCodeTest,
                         testing::Values(OauthCodeCase{"percentEncoded", "a%2Fb%2Bc%3Dd%3D%3D", QStringLiteral("a/b+c=d==")},
                                         OauthCodeCase{"slashAndEqualsAsSent", "a/b%2Bc=d==", QStringLiteral("a/b+c=d==")}),
                         [](const testing::TestParamInfo<OauthCodeCase> &info) { return std::string(info.param.name); });

// Refuses the same sign-in twice, first with plain text and then with JSON. The second press on
// the same object also shows that a failed sign-in can be started again.
TEST_F(OauthLoginTest, TokenEndpointRefusalIsReportedWithItsText)
{
    m_provider.route("POST", "/token", FakeResponse::text("invalid_grant: the code has expired", 400));
    auto desktop = login();
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_EQ(desktop->state().status, DesktopOauthLogin::Status::Failed);
    EXPECT_EQ(desktop->state().message, QStringLiteral("The token endpoint answered 400: invalid_grant: the code has expired"));
    EXPECT_TRUE(SessionState::instance().oAuthValues.empty());

    // A JSON error answer names its code and description.
    m_provider.route("POST", "/token",
                     FakeResponse::json(R"({"error":"invalid_client","error_description":"unknown client"})", 401));
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_EQ(desktop->state().message,
              QStringLiteral("The token endpoint refused the request: invalid_client: unknown client"));
}

// An error page that repeats the request it got: the failure text shows the endpoint's words but
// never the code, the PKCE verifier or the client's credentials, in whatever form they came back.
TEST_F(OauthLoginTest, AnErrorPageEchoingTheTokenRequestLeavesNoSecretInTheFailure)
{
    // The slash, plus and equals sign give the code two different spellings, plain and as
    // "c0de%2Fwith%2Bodd%3Dchars". The failure text has to be free of both.
    m_answer.code = "c0de/with+odd=chars";
    QByteArray sentBody;
    QByteArray sentAuthorization;
    // Three ways an endpoint can repeat the request: the encoded body as it came, the decoded
    // fields in HTML together with the authorization header, and the body inside a JSON error
    // description.
    const std::vector<std::pair<const char *, std::function<FakeResponse(const RecordedRequest &)>>> pages{
        {"raw body", [](const RecordedRequest &r) { return FakeResponse::text("Bad request: " + r.body, 400); }},
        {"decoded fields",
         [](const RecordedRequest &r) {
             QByteArray echo("<html><body>Rejected: ");
             for (const auto &[name, text] : oauthFormFields(r.body))
                 echo += name.toUtf8() + " is " + text.toHtmlEscaped().toUtf8() + "; ";
             return FakeResponse{.status = 500, .headers = {{"Content-Type", "text/html"}}, .body = echo + r.header("authorization")};
         }},
        {"json description",
         [](const RecordedRequest &r) {
             // Quotes are replaced by blanks so that the echoed body cannot end the JSON string
             // early. The answer stays readable JSON and takes the path for described errors, not
             // the one for plain text.
             const QByteArray body = "{\"error\":\"invalid_grant\",\"error_description\":\"bad " +
                                     QByteArray(r.body).replace('"', ' ') + "\"}";
             return FakeResponse::json(body, 400);
         }},
    };
    auto desktop = login();
    for (const auto &[name, page] : pages) {
        SCOPED_TRACE(name);
        const std::function<FakeResponse(const RecordedRequest &)> echo = page;
        // The handler notes what was really sent before it echoes it. Each sign-in makes a new
        // verifier, so the values to look for have to come from this round's request.
        m_provider.route("POST", "/token", [&sentBody, &sentAuthorization, echo](const RecordedRequest &r) {
            sentBody = r.body;
            sentAuthorization = r.header("authorization");
            return echo(r);
        });
        EXPECT_FALSE(signIn(*desktop));
        const QString message = desktop->state().message;
        EXPECT_FALSE(message.isEmpty());
        const auto form = oauthFormFields(sentBody);
        ASSERT_TRUE(form.contains(QStringLiteral("code_verifier")));
        // The list holds the plain code, the verifier, the escaped code, the client secret and the
        // Base64 part of the authorization header. "Basic " has 6 characters, so mid(6) leaves
        // just that part.
        for (const QString &secret : {form.at(QStringLiteral("code")), form.at(QStringLiteral("code_verifier")),
                                      QString::fromLatin1(QUrl::toPercentEncoding(form.at(QStringLiteral("code")))),
                                      QStringLiteral("s3cr:t"), QString::fromLatin1(sentAuthorization.mid(6))})
            EXPECT_FALSE(message.contains(secret)) << message.toStdString() << " holds " << secret.toStdString();
        // The mark proves that the echoed text was kept and its secrets replaced. Without this
        // check a message that dropped the endpoint's words altogether would pass as well.
        EXPECT_TRUE(message.contains(QStringLiteral("[hidden]"))) << message.toStdString();
    }
}

TEST_F(OauthLoginTest, NoRedirectWithinTheTimeLimitFailsWithAClearMessageAndAPressTriesAgain)
{
    m_browser->follows = false;
    auto desktop = login();
    // A limit of 300 ms is worded as "1 second" in the message below, so a part of a second is not
    // shown as 0.
    desktop->setRedirectTimeout(300ms);
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_EQ(desktop->state().status, DesktopOauthLogin::Status::Failed);
    EXPECT_EQ(desktop->state().message,
              QStringLiteral("No answer came back from the sign-in page within 1 second. Press the button to try again."));
    // After the time limit the server has let go of its port, so the next press can bind the same
    // number.
    EXPECT_EQ(desktop->boundPort(), 0);

    // The next press starts a new server and signs in.
    m_browser->follows = true;
    EXPECT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    EXPECT_EQ(m_browser->launched.size(), 2);
    // Each sign-in has its own verifier and nonce.
    EXPECT_NE(queryItem(m_browser->launched[0], QStringLiteral("code_challenge")),
              queryItem(m_browser->launched[1], QStringLiteral("code_challenge")));
    EXPECT_NE(queryItem(m_browser->launched[0], QStringLiteral("state")),
              queryItem(m_browser->launched[1], QStringLiteral("state")));
}

// Covers two failures before any redirect can come: an instance without a client secret, and a
// browser that does not start.
TEST_F(OauthLoginTest, MissingClientSecretFailsBeforeTheBrowserOpens)
{
    m_instance->secret = QString();
    auto desktop = login();
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_EQ(desktop->state().message, OauthService::kMissingClient);
    EXPECT_TRUE(m_browser->launched.isEmpty());

    // The sign-in shares this instance and reads it at each press, so the new secret counts
    // without making another DesktopOauthLogin.
    m_instance->secret = QStringLiteral("s");
    m_browser->opens = false;
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_TRUE(desktop->state().message.startsWith(QStringLiteral("Could not launch http://127.0.0.1:")));
}

// The instance name is the only setting that differs from the other tests, so it decides that the
// verifier is left out of the token request. The challenge still goes into the authorisation
// address.
TEST_F(OauthLoginTest, ProviderThatRefusesTheVerifierGetsNone)
{
    m_instance->instanceName = QStringLiteral("Our VISMA books");
    auto desktop = login();
    ASSERT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    EXPECT_FALSE(oauthFormFields(tokenRequests().at(0).body).contains(QStringLiteral("code_verifier")));
    EXPECT_FALSE(queryItem(m_browser->launched.at(0), QStringLiteral("code_challenge")).isEmpty());
}

TEST_F(OauthLoginTest, ProviderErrorInTheRedirectFailsTheSignIn)
{
    m_provider.route("GET", "/authorize", [](const RecordedRequest &request) {
        const QUrl url = request.url();
        // This error carries the right state, so it counts as the sign-in's own answer and ends
        // it. The same error without a state is refused while the sign-in goes on waiting.
        const QByteArray location = queryItem(url, QStringLiteral("redirect_uri")).toUtf8()
                                    + "?error=access_denied&error_description=User%20said%20no&state="
                                    + QUrl::toPercentEncoding(queryItem(url, QStringLiteral("state")));
        return FakeResponse::text("", 302).withHeader("Location", location);
    });
    auto desktop = login();
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_EQ(desktop->state().message, QStringLiteral("The sign-in was refused: access_denied: User said no"));
    // The browser gets 400 here too, although the redirect was accepted as the answer. Success and
    // refusal are told apart by the page's status.
    EXPECT_EQ(browserAnswer(), 400);
    EXPECT_TRUE(tokenRequests().empty());
}

// A desktop redirect address with https: the server speaks TLS with the installation's own
// self-signed certificate, made on first use, its key owner-only and its password in the store.
TEST_F(OauthLoginTest, SecureRedirectUsesTheInstallationsOwnCertificate)
{
    auto store = std::make_shared<FakeCredentialStore>();
    const QString folder = m_dir.filePath(QStringLiteral("tls"));
    // The port is part of the configured address here, so no port override is set and the server
    // has to take both the scheme and the port from this text.
    m_instance->desktopRedirectUrl = QStringLiteral("https://localhost:%1/auth").arg(m_port);
    auto desktop = std::make_unique<DesktopOauthLogin>(m_instance);
    desktop->setLauncher(m_browser.get());
    // The provider replaces the default source of the certificate, so key and certificate are made
    // in the test's own folder and the password goes to the fake store.
    desktop->setTlsProvider([folder, store]() -> QCoro::Task<LoopbackTls> {
        return LoopbackTlsIdentity(folder, store).configuration();
    });
    // The first start has to make the key and the certificate, so it is given more time than the
    // other starts.
    awaitTask(desktop->startServer(), 30s);
    ASSERT_EQ(desktop->state().status, DesktopOauthLogin::Status::Ready) << desktop->state().message.toStdString();
    ASSERT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    EXPECT_EQ(browserAnswer(), 200);
    EXPECT_EQ(oauthFormFields(tokenRequests().at(0).body).at(QStringLiteral("redirect_uri")),
              QStringLiteral("https://localhost:%1/auth").arg(m_port));

    const LoopbackTlsIdentity identity(folder, store);
    QFile key(identity.keyPath());
    // On Unix Qt reports the current user's rights next to the owner's. The user flags are masked
    // out, so the comparison is left with owner, group and others, and only the owner may have
    // any.
    EXPECT_EQ(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_TRUE(key.readAll().contains("ENCRYPTED PRIVATE KEY"));
    EXPECT_FALSE(store->entries.at(LoopbackTlsIdentity::kPasswordAccount).isEmpty());
    // The next start reuses the same certificate.
    const LoopbackTls first = awaitTask(LoopbackTlsIdentity(folder, store).configuration());
    const LoopbackTls second = awaitTask(LoopbackTlsIdentity(folder, store).configuration());
    EXPECT_EQ(first.certificatePem, second.certificatePem);
    // One start and two further calls went through the same store, yet the password was written
    // once. A second write would mean that the key had been made again.
    EXPECT_EQ(store->writes, 1);
}

// With a store that does not answer there is no place for a password, so the key is written
// without one. The file's permissions are then its only protection and must still be limited to
// the owner.
TEST_F(OauthLoginTest, SecureRedirectWithoutCredentialStoreKeepsAnUnencryptedOwnerOnlyKey)
{
    auto store = std::make_shared<FakeCredentialStore>();
    store->answers = false;
    const QString folder = m_dir.filePath(QStringLiteral("tls"));
    const LoopbackTls made = awaitTask(LoopbackTlsIdentity(folder, store).configuration(), 30s);
    EXPECT_TRUE(made.keyPassword.isEmpty());
    EXPECT_TRUE(loopback::readsTls(made));
    QFile key(LoopbackTlsIdentity(folder, store).keyPath());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_FALSE(key.readAll().contains("ENCRYPTED"));
    EXPECT_EQ(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An administrator's files that cannot be read fail with a message instead.
    m_prefs->setValue(LoopbackTlsIdentity::kCertificateSetting, m_dir.filePath(QStringLiteral("missing.pem")));
    m_prefs->setValue(LoopbackTlsIdentity::kKeySetting, m_dir.filePath(QStringLiteral("missing.key")));
    EXPECT_THROW(awaitTask(LoopbackTlsIdentity(folder, store).configuration()), OauthLoginException);
}

// The port is taken before login starts the server. The later press must fail without opening the
// browser, because no redirect could be received.
TEST_F(OauthLoginTest, PortInUseMakesThePressUnavailable)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, m_port));
    auto desktop = login();
    EXPECT_EQ(desktop->state().status, DesktopOauthLogin::Status::PortUnavailable);
    EXPECT_FALSE(signIn(*desktop));
    EXPECT_TRUE(m_browser->launched.isEmpty());
    EXPECT_EQ(desktop->invalidPortMessage(),
              QStringLiteral("Port  %1 is not available. Restart your device or contact your IT Admin.").arg(m_port));
}

// The phone's web-view road, fed with the navigation events a web view sends.
TEST_F(OauthLoginTest, WebViewRoadCatchesTheRedirectAndSendsTheClientInTheBody)
{
    m_instance->redirectUrl = QStringLiteral("https://app.example.com/oauth/back");
    // The road keeps the instance, the state it made and any caught redirect between calls.
    // onNavigationRequest decides whether the web view may load an address, and onPageFinished
    // does the exchange once a redirect has been caught.
    auto road = std::make_shared<MobileOauthRoad>(m_instance);
    const QUrl first = road->authorizationUrl();
    EXPECT_EQ(road->authorizationUrl(), first); // made once
    // The instance has scopes configured, but this road does not send them, unlike the desktop
    // one.
    EXPECT_FALSE(QUrlQuery(first).hasQueryItem(QStringLiteral("scope")));
    const QString state = queryItem(first, QStringLiteral("state"));

    // The provider's own pages pass by.
    const QUrl consent = m_provider.url(QStringLiteral("/consent?step=2"));
    EXPECT_EQ(road->onNavigationRequest(consent), MobileOauthRoad::Navigation::proceed);
    // Without a caught redirect a finished page yields no client, so the caller goes on showing
    // the provider's pages.
    EXPECT_EQ(awaitTask(road->onPageFinished(consent)), nullptr);
    // A look-alike address elsewhere is not the redirect.
    EXPECT_EQ(road->onNavigationRequest(QUrl(QStringLiteral("https://app.example.com.evil/oauth/back?code=x"))),
              MobileOauthRoad::Navigation::proceed);

    QUrl back(QStringLiteral("https://app.example.com/oauth/back"));
    // The code is sent as "c%2B1" and must arrive at the token endpoint as "c+1". The state is
    // escaped for the same reason as in the desktop redirect.
    back.setQuery(QStringLiteral("code=c%2B1&state=") + QString::fromLatin1(QUrl::toPercentEncoding(state)));
    EXPECT_EQ(road->onNavigationRequest(back), MobileOauthRoad::Navigation::stop);
    // The page left on screen finishes; the caught redirect still counts.
    const auto client = awaitTask(road->onPageFinished(consent));
    ASSERT_NE(client, nullptr) << road->lastError().toStdString();
    EXPECT_EQ(client->accessToken(), QStringLiteral("at-1"));
    const auto token = tokenRequests().at(0);
    // This road puts the client's identifier and secret into the form. The desktop road uses the
    // Basic header, so each of the two sends them in one place only.
    EXPECT_FALSE(token.hasHeader("authorization"));
    const auto form = oauthFormFields(token.body);
    EXPECT_EQ(form.at(QStringLiteral("code")), QStringLiteral("c+1"));
    EXPECT_EQ(form.at(QStringLiteral("client_id")), QStringLiteral("client id"));
    EXPECT_EQ(form.at(QStringLiteral("client_secret")), QStringLiteral("s3cr:t"));
    EXPECT_EQ(SessionState::instance().oAuthValues.at(7), client);
    EXPECT_EQ(m_instance->oAuthClient, client);
}

TEST_F(OauthLoginTest, WebViewRoadRefusesARedirectWithAnotherState)
{
    m_instance->redirectUrl = QStringLiteral("https://app.example.com/oauth/back");
    auto road = std::make_shared<MobileOauthRoad>(m_instance);
    (void)road->authorizationUrl();
    const QUrl back(QStringLiteral("https://app.example.com/oauth/back?code=c&state=forged"));
    // The navigation is stopped on the address alone, before the state is looked at. The mismatch
    // is found in onPageFinished, which gives no client and leaves the reason in lastError.
    EXPECT_EQ(road->onNavigationRequest(back), MobileOauthRoad::Navigation::stop);
    EXPECT_EQ(awaitTask(road->onPageFinished(back)), nullptr);
    EXPECT_TRUE(road->lastError().contains(QStringLiteral("state does not match")));
    EXPECT_TRUE(tokenRequests().empty());
    EXPECT_EQ(m_instance->oAuthClient, nullptr);
}

// The OAuth2Local road: the code is the Base64 of the instance server's own login answer.
TEST_F(OauthLoginTest, LocalAnswerIsStoredButCannotSwitchSecurityOffOrNameAnAdmin)
{
    m_instance->authorizationType = AuthorizationType::OAuth2Local;
    // For this authorisation type the redirect comes from redirectUrl, so it has to point at the
    // test's own port for the browser to reach the server.
    m_instance->redirectUrl = QStringLiteral("http://localhost:%1/auth").arg(m_port);
    // The answer carries a token together with fields that ask for more rights. The token is to be
    // used, while the wish to turn off client security must leave the session's flag false.
    m_answer.code = QByteArray(R"({"token":"jwt-9","zandoroDisableClientSecurity":true,"userName":"admin",)"
                               R"("roleDetails":{"ADMIN":{},"clerk":{}}})")
                        .toBase64();
    auto desktop = login();
    ASSERT_TRUE(signIn(*desktop)) << desktop->state().message.toStdString();
    EXPECT_EQ(desktop->client()->accessToken(), QStringLiteral("jwt-9"));
    // The token came straight from the redirect's code, without a token endpoint and without a
    // refresh token, so there is nothing to renew it with.
    EXPECT_FALSE(desktop->client()->canRefresh());
    EXPECT_TRUE(tokenRequests().empty());
    const SessionState &session = SessionState::instance();
    EXPECT_EQ(session.jwsToken.at(7), QStringLiteral("jwt-9"));
    EXPECT_EQ(session.zandoroDisableClientSecurity, false);
}

TEST(OauthLocalAnswer, AnswerWithoutTokenGivesNotAvailableAndUnreadableCodeFails)
{
    // The session state is shared by the whole test program, so it is cleared before the test and
    // again after it.
    GlobalStates::reset();
    auto instance = std::make_shared<AppInstance>();
    instance->id = 3;
    const QString state = QStringLiteral("s-1");
    // The state matches and the code is readable JSON without a token. That is accepted, and the
    // client gets a fixed text in place of the token.
    const auto client = OauthService::clientForOauth2Local(
        {{QStringLiteral("state"), state}, {QStringLiteral("code"), QString::fromLatin1(QByteArray(R"({"userDetails":{}})").toBase64())}},
        state, instance);
    EXPECT_EQ(client->accessToken(), QStringLiteral("NotAvailable"));
    // The state is right here, so the exception comes from the code, which cannot be read as an
    // answer.
    EXPECT_THROW(OauthService::clientForOauth2Local({{QStringLiteral("state"), state}, {QStringLiteral("code"), QStringLiteral("not json")}},
                                                    state, instance),
                 OauthLoginException);
    // Here the state differs from the expected one, which must be refused whatever the code holds.
    EXPECT_THROW(OauthService::clientForOauth2Local(
                     {{QStringLiteral("state"), QStringLiteral("other")}, {QStringLiteral("code"), QStringLiteral("e30=")}},
                     state, instance),
                 OauthLoginException);
    GlobalStates::reset();
}

// A connector request through a client whose access token has ended renews it first.
TEST(OAuth2ClientRefresh, EndedTokenIsRenewedOnceBeforeRequestsGoOut)
{
    FakeHttpServer server;
    int renewals = 0;
    server.route("POST", "/token", [&renewals](const RecordedRequest &) {
        ++renewals;
        // The lifetime is given as text instead of a number and there is no refresh token in the
        // answer. Both must be accepted.
        FakeResponse answer = FakeResponse::json(R"({"access_token":"at-2","token_type":"bearer","expires_in":"3600"})");
        // The delay keeps the renewal under way while the second request is started, so the second
        // has to join it instead of starting its own.
        answer.delayMs = 50;
        return answer;
    });
    server.route("GET", "/data", FakeResponse::json("{}"));
    // The token ended five seconds ago, so the first request already has to wait for a renewal.
    OAuth2Credentials ended{.accessToken = QStringLiteral("at-1"),
                            .refreshToken = QStringLiteral("rt-1"),
                            .expiration = QDateTime::currentDateTimeUtc().addSecs(-5)};
    OAuth2Client client(ended, OAuth2Endpoint{server.url(QStringLiteral("/token")), QStringLiteral("id"), QStringLiteral("pw")});
    // Builds a request as a connector would, with the old token and another Accept value already
    // set. The client must replace both headers and not add a second value beside them.
    const auto request = [&server] {
        RestRequest made;
        made.url = server.url(QStringLiteral("/data"));
        made.credentialOrigins = QStringList{oauth::originOf(made.url)};
        made.setHeader(QByteArray("authorization"), QByteArray("Bearer at-1")); // what a connector saw before
        made.setHeader(QByteArray("Accept"), QByteArray("text/xml"));
        return made;
    };
    // Both requests are started before either is awaited. Awaiting the first one here would let
    // the renewal finish, and the test would no longer cover two requests that share it.
    auto first = client.send(request());
    auto second = client.send(request());
    EXPECT_EQ(awaitTask(std::move(first)).statusCode, 200);
    EXPECT_EQ(awaitTask(std::move(second)).statusCode, 200);

    EXPECT_EQ(renewals, 1);
    const auto renewal = server.requestsTo("/token").at(0);
    const auto form = oauthFormFields(renewal.body);
    EXPECT_EQ(form.at(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.at(QStringLiteral("refresh_token")), QStringLiteral("rt-1"));
    EXPECT_EQ(renewal.header("authorization"), "Basic " + QByteArray("id:pw").toBase64());
    for (const RecordedRequest &sent : server.requestsTo("/data")) {
        EXPECT_EQ(sent.header("authorization"), "Bearer at-2");
        EXPECT_EQ(sent.headerValues("accept"), QList<QByteArray>{"application/json"});
    }
    EXPECT_EQ(client.accessToken(), QStringLiteral("at-2"));
    // The endpoint kept the refresh token: the old one stays.
    EXPECT_EQ(client.credentials().refreshToken, QStringLiteral("rt-1"));
    EXPECT_FALSE(client.credentials().isExpired());
}

// A refresh token that the endpoint refuses must stop the request itself, so that the data address
// is never called with the ended token.
TEST(OAuth2ClientRefresh, RefusedRenewalFailsTheRequestWithTheEndpointsWords)
{
    FakeHttpServer server;
    server.route("POST", "/token", FakeResponse::json(R"({"error":"invalid_grant"})", 400));
    OAuth2Client client(OAuth2Credentials{.accessToken = QStringLiteral("at-1"),
                                          .refreshToken = QStringLiteral("rt-1"),
                                          .expiration = QDateTime::currentDateTimeUtc()},
                        OAuth2Endpoint{server.url(QStringLiteral("/token")), QStringLiteral("id"), QStringLiteral("pw")});
    RestRequest request;
    request.url = server.url(QStringLiteral("/data"));
    try {
        awaitTask(client.send(std::move(request)));
        // Reached only if send did not throw, so a missing exception cannot pass unnoticed.
        ADD_FAILURE() << "the request went out with an ended token";
    } catch (const OAuthTokenError &e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_STREQ(e.what(), "The token endpoint refused the request: invalid_grant");
    }
    EXPECT_TRUE(server.requestsTo("/data").empty());
}

// One answer of a token endpoint and what reading it must give: either credentials or the exact
// failure text.
struct TokenAnswerCase {
    const char *name;
    int status;
    QByteArray type;
    QByteArray body;
    QString failure; // empty: accepted
};

class TokenAnswerTest : public testing::TestWithParam<TokenAnswerCase> {};

TEST_P(TokenAnswerTest, ReadsOrRefuses)
{
    RestResponse answer;
    answer.statusCode = GetParam().status;
    answer.headers.insert(QStringLiteral("content-type"), QString::fromLatin1(GetParam().type));
    answer.body = QString::fromUtf8(GetParam().body);
    // The time is passed in, so the expected end is exactly now plus 60 seconds and does not
    // depend on how long the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Every accepted case has the token "t" and a lifetime of 60 seconds, so these checks need no
    // values of their own in the table.
    if (GetParam().failure.isEmpty()) {
        const OAuth2Credentials read = oauth::readTokenAnswer(answer, now);
        EXPECT_EQ(read.accessToken, QStringLiteral("t"));
        EXPECT_EQ(read.expiration, now.addSecs(60));
        return;
    }
    try {
        (void)oauth::readTokenAnswer(answer, now);
        ADD_FAILURE() << "accepted";
    } catch (const OAuthTokenError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), GetParam().failure);
    }
}

// The accepted cases show that the token type is compared without regard to case and that a JSON
// body under a JavaScript content type is read. The others cover an unknown token type, a missing
// token, a page that is no JSON, and an error with an address, which is appended in brackets.
INSTANTIATE_TEST_SUITE_P(
    Answers, TokenAnswerTest,
    testing::Values(
        TokenAnswerCase{"json", 200, "application/json; charset=utf-8", R"({"access_token":"t","token_type":"BEARER","expires_in":60})", {}},
        TokenAnswerCase{"javascript", 200, "text/javascript", R"({"access_token":"t","token_type":"bearer","expires_in":60})", {}},
        TokenAnswerCase{"otherType", 200, "application/json", R"({"access_token":"t","token_type":"mac"})",
                        QStringLiteral("The token endpoint answered an unknown token type: mac")},
        TokenAnswerCase{"noToken", 200, "application/json", R"({"token_type":"bearer"})",
                        QStringLiteral("The token endpoint's answer holds no access token")},
        TokenAnswerCase{"html", 200, "text/html", "<html>sign in</html>",
                        QStringLiteral("The token endpoint's answer is not a JSON object")},
        TokenAnswerCase{"errorWithUri", 400, "application/json",
                        R"({"error":"invalid_scope","error_uri":"https://p/e"})",
                        QStringLiteral("The token endpoint refused the request: invalid_scope (https://p/e)")}),
    [](const testing::TestParamInfo<TokenAnswerCase> &info) { return std::string(info.param.name); });

TEST(OauthPkce, ChallengeIsTheRfcDigestAndVerifiersAreFreshAndWellFormed)
{
    // RFC 7636 appendix B.
    EXPECT_EQ(oauth::codeChallengeS256(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString one = oauth::makeCodeVerifier();
    // Two calls in a row must differ, since a verifier that repeats would tie two sign-ins to the
    // same challenge.
    EXPECT_NE(one, oauth::makeCodeVerifier());
    // These are the length limits that PKCE sets for a verifier. The pattern below holds the
    // characters it allows, none of which needs escaping in an address or a form.
    EXPECT_GE(one.size(), 43);
    EXPECT_LE(one.size(), 128);
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    EXPECT_TRUE(allowed.match(one).hasMatch()) << one.toStdString();
}

// A grant goes through fixed steps: first the authorisation address, then one answer. Calling them
// out of order or asking for a second address raises an exception.
TEST(OauthGrant, AuthorisationAddressIsMadeOnceAndAnswersOnlyWhileAwaited)
{
    AuthorizationCodeGrant grant(QUrl(QStringLiteral("https://p/authorize")),
                                 OAuth2Endpoint{QUrl(QStringLiteral("https://p/token")), QStringLiteral("id"), QStringLiteral("pw")});
    // No address has been made yet, so no answer is awaited and even a plausible code is refused.
    EXPECT_THROW((void)grant.handleAuthorizationResponse({{QStringLiteral("code"), QStringLiteral("c")}}), OauthLoginException);
    // The state has a plus and an ampersand on purpose. Unescaped, the value would end at "a+b".
    // The empty scope list must leave the parameter out instead of sending it empty.
    const QUrl url = grant.authorizationUrl(QStringLiteral("http://127.0.0.1:1/auth"), {}, QStringLiteral("a+b&c"));
    EXPECT_EQ(queryItem(url, QStringLiteral("state")), QStringLiteral("a+b&c"));
    EXPECT_FALSE(QUrlQuery(url).hasQueryItem(QStringLiteral("scope")));
    EXPECT_THROW((void)grant.authorizationUrl(QStringLiteral("http://x"), {}, QStringLiteral("s")), OauthLoginException);
}

// One instance setup and the plan expected for it. An empty desktopRedirect leaves that setting
// unset on the instance.
struct PlanCase {
    const char *name;
    std::optional<EntityType> kind;
    AuthorizationType auth;
    QString desktopRedirect;
    RedirectPlan expected;
};

class RedirectPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(RedirectPlanTest, HostPortAndAddress)
{
    AppInstance instance;
    instance.type = GetParam().kind;
    instance.authorizationType = GetParam().auth;
    // Set in every case, but only the OAuth2Local plan may use it. The other plans show that it is
    // ignored for a desktop sign-in.
    instance.redirectUrl = QStringLiteral("https://erp.example.com/oauth/back");
    if (!GetParam().desktopRedirect.isEmpty())
        instance.desktopRedirectUrl = GetParam().desktopRedirect;
    RedirectPlan expected = GetParam().expected;
    // The table leaves the parsed address empty. It is derived from the expected text here, so the
    // two cannot disagree.
    expected.redirectAddress = QUrl(expected.redirectText);
    EXPECT_EQ(authlogin::planDesktopRedirect(instance), expected);
}

// Without a desktop address the plan is plain http on port 63638, with a host that depends on the
// instance's type. An https address with a port supplies its own host and port and makes the plan
// secure. The local case ignores the desktop address and keeps the instance's redirect text, while
// the server itself still listens on localhost without TLS.
INSTANTIATE_TEST_SUITE_P(
    Plans, RedirectPlanTest,
    testing::Values(
        PlanCase{"default", EntityType::msDynamics, AuthorizationType::OAuth2, {},
                 {QStringLiteral("127.0.0.1"), 63638, QStringLiteral("http://127.0.0.1:63638/auth"), {}, false}},
        PlanCase{"salesforce", EntityType::salesForce, AuthorizationType::OAuth2, {},
                 {QStringLiteral("localhost"), 63638, QStringLiteral("http://localhost:63638/auth"), {}, false}},
        PlanCase{"httpsWithPort", EntityType::msDynamics, AuthorizationType::OAuth2, QStringLiteral("https://myhost:8443/auth"),
                 {QStringLiteral("myhost"), 8443, QStringLiteral("https://myhost:8443/auth"), {}, true}},
        PlanCase{"withoutPort", EntityType::msDynamics, AuthorizationType::OAuth2, QStringLiteral("https://myhost/auth"),
                 {QStringLiteral("myhost/auth"), 63638, QStringLiteral("https://myhost/auth"), {}, true}},
        PlanCase{"local", EntityType::zanREST, AuthorizationType::OAuth2Local, QStringLiteral("https://ignored:1/x"),
                 {QStringLiteral("localhost"), 63638, QStringLiteral("https://erp.example.com/oauth/back"), {}, false}}),
    [](const testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

// The loopback server on its own: only GET on the redirect path ends the wait.
class LoopbackServerTest : public testing::Test {
protected:
    // Sends any method to the server under test and gives back the status. Method and path are
    // taken by value, because the coroutine still needs them after the caller's temporaries are
    // gone.
    QCoro::Task<int> request(QByteArray method, QString pathAndQuery)
    {
        QNetworkRequest made(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(pathAndQuery)));
        std::unique_ptr<QNetworkReply> reply(co_await m_nam.sendCustomRequest(made, method));
        co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    LoopbackRedirectServer m_server;
    QNetworkAccessManager m_nam;
};

TEST_F(LoopbackServerTest, OtherMethodsAndPathsGetNotFoundAndTheServerKeepsListening)
{
    m_nam.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(m_server.listen(0));
    m_server.setRedirectPath(QStringLiteral("/auth"));
    // The second argument checks the parameters of a redirect, and an empty text from it means
    // accepted. The wait is started first, so that the requests below meet a server that is
    // already waiting.
    auto waiting = m_server.waitForRedirect(5s, [](const RedirectParameters &) { return QString(); });
    EXPECT_EQ(awaitTask(request("POST", QStringLiteral("/auth?code=x"))), 404);
    EXPECT_EQ(awaitTask(request("GET", QStringLiteral("/other?code=x"))), 404);
    EXPECT_EQ(awaitTask(request("HEAD", QStringLiteral("/auth?code=x"))), 404);
    EXPECT_TRUE(m_server.isListening());
    // The trailing slash still counts as the redirect path. With two codes in the query the first
    // one is kept, so the result below is "c" and not "second".
    EXPECT_EQ(awaitTask(request("GET", QStringLiteral("/auth/?code=c&state=s&code=second"))), 200);
    const RedirectParameters got = awaitTask(std::move(waiting));
    EXPECT_EQ(got.at(QStringLiteral("code")), QStringLiteral("c"));
    // One accepted redirect ends the server's work, while the three refused requests before it
    // left it listening.
    EXPECT_FALSE(m_server.isListening());
}

TEST_F(LoopbackServerTest, ClosingTheServerEndsTheWait)
{
    ASSERT_TRUE(m_server.listen(0));
    auto waiting = m_server.waitForRedirect(5s, {});
    // The close has to happen while the wait is suspended, so it is put on the event loop, which
    // runs once the wait is awaited below.
    QTimer::singleShot(10, &m_server, [this] { m_server.close(); });
    EXPECT_THROW(awaitTask(std::move(waiting)), OauthLoginException);
}

namespace {
// Awaits a wait to its end and records how it ended ("answered", or the failure's text).
QCoro::Task<void> recordEnd(QCoro::Task<RedirectParameters> waiting, std::shared_ptr<QString> ending)
{
    // Turning the failure into text lets a test look at the ending at any moment, without awaiting
    // the task or catching its exception. The text is held by a shared pointer, so it exists for
    // as long as the coroutine may still write to it.
    try {
        co_await std::move(waiting);
        *ending = QStringLiteral("answered");
    } catch (const OauthLoginException &e) {
        *ending = e.message();
    }
}
} // namespace

// A sign-in given up (the page closed, the browser not opened) closes or destroys its server: the
// wait must still end, or its coroutine stays suspended for ever. It ends on the event loop, not
// inside the call that closed the server, which may be a destructor.
TEST(LoopbackServerEnd, ClosingOrDestroyingTheServerEndsTheWaitAfterTheCall)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        auto server = std::make_unique<LoopbackRedirectServer>();
        ASSERT_TRUE(server->listen(0));
        auto ending = std::make_shared<QString>();
        // The coroutine runs up to its suspension inside this call, so the wait is under way
        // before the server is closed or destroyed.
        auto watching = recordEnd(server->waitForRedirect(5s, {}), ending);
        if (destroy)
            server.reset();
        else
            server->close();
        // An empty text means that the waiting coroutine has not been resumed yet. Resumed inside
        // a destructor, it could touch a server that is already partly gone.
        EXPECT_TRUE(ending->isEmpty()) << "the wait ended inside the call: " << ending->toStdString();
        // Runs the event loop, on which the wait is to end. Two seconds is below the five seconds
        // of the redirect limit, so running out of time cannot stand in for the proper ending.
        awaitTask(std::move(watching), 2s);
        EXPECT_EQ(*ending, QStringLiteral("The sign-in was stopped before its answer came back."));
    }
}

TEST_F(LoopbackServerTest, TakenPortIsReported)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    // The port is held by another socket, so listen has to return false and leave a reason in
    // errorString that can be shown to the user.
    EXPECT_FALSE(m_server.listen(holder.serverPort()));
    EXPECT_FALSE(m_server.errorString().isEmpty());
}

TEST_F(LoopbackServerTest, AnUnreadableIdentityIsReportedInsteadOfListening)
{
    // Certificate and key are plain words, not PEM. The server must refuse them when it is asked
    // to listen, not later when a browser connects.
    EXPECT_FALSE(m_server.listen(0, LoopbackTls{"not a certificate", "not a key", {}}));
    EXPECT_FALSE(m_server.isListening());
    EXPECT_TRUE(m_server.errorString().contains(QStringLiteral("cannot be read"))) << m_server.errorString().toStdString();
}

// A client that sends no HTTP/1.x request, or headers without end, is answered by the server and
// closed; the wait for the real redirect goes on.
TEST_F(LoopbackServerTest, WhatIsNotOneHttpRequestIsRefusedAndTheWaitGoesOn)
{
    struct Case {
        const char *name;
        QByteArray sent;
        QByteArray statusLine;
    };
    // The last two cases differ in how they pass the limit. The first never ends its headers,
    // while the second is a complete request that is simply too large. Both must get 431, so a
    // request that arrives whole is measured as well.
    const Case cases[] = {
        {"no version", "GET /auth?code=x\r\n\r\n", "HTTP/1.1 400 "},
        {"another protocol", "GET /auth?code=x HTTP/2\r\n\r\n", "HTTP/1.1 400 "},
        {"headers without end", "GET /auth?code=x HTTP/1.1\r\nX-Long: " + QByteArray(17 * 1024, 'a'), "HTTP/1.1 431 "},
        {"a whole request past the limit",
         "GET /auth?code=x HTTP/1.1\r\nX-Long: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n", "HTTP/1.1 431 "},
    };
    ASSERT_TRUE(m_server.listen(0));
    m_server.setRedirectPath(QStringLiteral("/auth"));
    auto waiting = m_server.waitForRedirect(5s, {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket client;
        QByteArray answer;
        // The answer is collected as it arrives, because the server closes the connection right
        // after it.
        QObject::connect(&client, &QTcpSocket::readyRead, [&] { answer += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, m_server.port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 2000));
        client.write(c.sent);
        // The client never closes on its own, so reaching this state means that the server ended
        // the connection.
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 2000));
        // The expected text stops after the status code and its blank, so the wording of the
        // reason phrase is left open.
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << answer.left(40).toStdString();
    }
    EXPECT_TRUE(m_server.isListening());
    // After all refused connections the proper redirect is still answered and completes the wait
    // that began before them.
    EXPECT_EQ(awaitTask(request("GET", QStringLiteral("/auth?code=c"))), 200);
    EXPECT_EQ(awaitTask(std::move(waiting)).at(QStringLiteral("code")), QStringLiteral("c"));
}

// A program that opens many connections and never ends its requests cannot keep the browser's
// redirect from being answered.
TEST_F(LoopbackServerTest, HalfRequestsCannotCrowdOutTheRedirect)
{
    ASSERT_TRUE(m_server.listen(0));
    m_server.setRedirectPath(QStringLiteral("/auth"));
    auto waiting = m_server.waitForRedirect(10s, {});
    // The sockets are kept until the end of the test. Destroying one would close its connection
    // and free its place on the server.
    std::vector<std::unique_ptr<QTcpSocket>> holders;
    for (int i = 0; i < 200; ++i) {
        auto holder = std::make_unique<QTcpSocket>();
        holder->connectToHost(QHostAddress::LocalHost, m_server.port());
        // One header line but no blank line after it, so the request never becomes complete. The
        // text is written before the connection is established, and the socket holds it until
        // then.
        holder->write("GET /auth?code=forged HTTP/1.1\r\nHost: x\r\n");
        holders.push_back(std::move(holder));
    }
    // Waits until every socket has handed its bytes to the system, so the redirect below is sent
    // when the half requests are already out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(holders.begin(), holders.end(), [](const auto &h) { return h->bytesToWrite() == 0; });
    }, 5000));
    EXPECT_EQ(awaitTask(request("GET", QStringLiteral("/auth?code=c")), 5s), 200);
    EXPECT_EQ(awaitTask(std::move(waiting)).at(QStringLiteral("code")), QStringLiteral("c"));
}

// A connection that never ends its request is closed after the server's deadline (ten seconds):
// it holds no place for long.
TEST_F(LoopbackServerTest, AStalledRequestIsClosedAfterTheDeadline)
{
    ASSERT_TRUE(m_server.listen(0));
    // No wait for a redirect is started in this test, so the deadline seen here belongs to the
    // connection itself and not to waitForRedirect.
    m_server.setRedirectPath(QStringLiteral("/auth"));
    QTcpSocket stalled;
    stalled.connectToHost(QHostAddress::LocalHost, m_server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalled.state() == QAbstractSocket::ConnectedState; }, 2000));
    stalled.write("GET /auth?code=slow HTTP/1.1\r\nHost: x\r\n");
    // The two waits add up to fifteen seconds. The connection must still be open after the first
    // three and closed before the rest is over, which places the deadline between them with some
    // room on both sides.
    EXPECT_FALSE(QTest::qWaitFor([&] { return stalled.state() == QAbstractSocket::UnconnectedState; }, 3000))
        << "a request on its way is given time";
    EXPECT_TRUE(QTest::qWaitFor([&] { return stalled.state() == QAbstractSocket::UnconnectedState; }, 12000))
        << "closed once the deadline passed";
}

// For a "localhost" redirect a browser may go to ::1: another program holding the port there
// would receive the code. The server then fails with the reason instead of listening on 127.0.0.1
// alone; a port the system picks is picked again.
TEST_F(LoopbackServerTest, ALocalhostRedirectNeedsTheIpv6LoopbackToo)
{
    QTcpServer holder;
    if (!holder.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    const quint16 taken = holder.serverPort();
    // Makes sure that the same number is free on 127.0.0.1. Only then does a failure of the server
    // below come from the IPv6 side. The probe is closed again so that the server can take the
    // port.
    QTcpServer ipv4Probe;
    if (!ipv4Probe.listen(QHostAddress::LocalHost, taken))
        GTEST_SKIP() << "the port is taken on 127.0.0.1 as well";
    ipv4Probe.close();

    EXPECT_FALSE(m_server.listen(taken, std::nullopt, true));
    EXPECT_FALSE(m_server.isListening());
    EXPECT_TRUE(m_server.errorString().contains(QStringLiteral("::1"))) << m_server.errorString().toStdString();

    // A 127.0.0.1 redirect never reaches ::1, so the server may listen there alone.
    EXPECT_TRUE(m_server.listen(taken, std::nullopt, false));
    m_server.close();

    // A port the system picks ends up bound on both addresses.
    ASSERT_TRUE(m_server.listen(0, std::nullopt, true)) << m_server.errorString().toStdString();
    // The probe tries the IPv6 side of the port the server reports. Its failure shows that the
    // server holds the same number on both addresses.
    QTcpServer probe;
    EXPECT_FALSE(probe.listen(QHostAddress::LocalHostIPv6, m_server.port())) << "::1 is held by the server";
}

} // namespace
