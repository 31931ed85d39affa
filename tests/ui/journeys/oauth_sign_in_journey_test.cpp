// The desktop OAuth sign-in as a user walks it in the running app: an instance whose desktop
// redirect address is https, chosen on the login card, its "Login" page, the press that opens the
// browser, the browser coming back to the app's own secure redirect server, the signed-in view.
// The server's certificate is the one the composition's TLS identity makes in the data folder.
#include "core/db/db_connection.h"
#include "core/login/desktop_oauth_login.h"
#include "core/metadata/app_instance_secrets.h"
#include "journey.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/returning_browser.h"
#include "ui/login/auth_login.h"
#include "ui/login/instance_list.h"
#include "ui/login/login_button.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

using OauthSignIn = Journey;

TEST_F(OauthSignIn, AnHttpsRedirectSignsInThroughTheAppsOwnSecureServer)
{
    FakeHttpServer provider;
    provider.route("POST", "/token", FakeResponse::json(R"({"access_token":"at","token_type":"bearer"})"));
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    Value instance = {{"type", "msDynamics"}, {"instance_name", "Dynamics Sales"}, {"instance_code", "D365"},
                      {"rest_type_code", "rest"}, {"sequence", 9},
                      // The dashboard's requests after the sign-in stay on this machine too.
                      {"host_name", provider.url().toString(QUrl::StripTrailingSlash).toStdString()},
                      {"authorization_type", "OAuth2"}, {"identifier", "id"}, {"secret", "secret"},
                      {"application_code", "Sample"},
                      {"authorization_end_point", "https://login.example.com/authorize"},
                      {"token_end_point", provider.url(QStringLiteral("/token")).toString().toStdString()},
                      {"desktop_redirect_url", QStringLiteral("https://localhost:%1/auth").arg(port).toStdString()}};
    awaitTask(AppInstanceSecrets::ensureKey()); // the client secret is stored protected, as the instance form stores it
    const qint64 id = DbConnection::instance().insertObject(QStringLiteral("app_instance"), instance);
    quitApp();
    startApp();

    ReturningBrowser browser;
    const PageRegistry::Factory appsPage =
        registerAuthLoginPage([&browser](DesktopOauthLogin &login) { login.setLauncher(&browser); });
    // The factory points at this test's browser: put the app's own back however the test ends.
    const auto restorePage = qScopeGuard([&appsPage] { PageRegistry::add(LoginButton::authLoginPage, appsPage); });
    auto *list = waitForVisible<InstanceListWidget>(QStringLiteral("instanceLov"));
    ASSERT_TRUE(list);
    const int index = list->indexOfKey(QStringLiteral("Instance_Dynamics Sales_%1").arg(id));
    QStringList keys;
    for (int i = 0; i < list->count(); ++i)
        keys << list->itemData(i, InstanceListWidget::keyRole).toString();
    ASSERT_GE(index, 0) << "the login card lists the new instance: " << keys.join(" / ").toStdString();
    list->choose(index);
    ASSERT_TRUE(click(QStringLiteral("loginBtn")));

    auto *page = waitForVisible<AuthLogin>(QString());
    ASSERT_TRUE(page) << "no login page; the window shows " << topPageName().toStdString();
    // The page closes once signed in, within the same turn of events that may bring the status:
    // what its login last said is kept here rather than read through the page.
    const auto said = std::make_shared<DesktopOauthLogin::State>(page->login()->state());
    QObject::connect(page->login(), &DesktopOauthLogin::stateChanged, page->login(),
                     [said](const DesktopOauthLogin::State &state) { *said = state; });
    const auto status = [said] { return said->status; };
    ASSERT_TRUE(waitFor([&] { return status() == DesktopOauthLogin::Status::Ready; }, 30000)) << said->message.toStdString();
    EXPECT_EQ(page->login()->boundPort(), port);
    QTest::qWait(1000); // the page slides in over the login card while its server starts
    grab(QStringLiteral("oauth_1_login_page"));

    auto *button = waitForVisible<QPushButton>(QStringLiteral("authLoginButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return status() == DesktopOauthLogin::Status::SignedIn; }, 15000)) << said->message.toStdString();
    EXPECT_TRUE(waitFor([&] { return browser.answered == 200; })) << "the browser got " << browser.answered;
    ASSERT_FALSE(provider.requests().empty());
    EXPECT_EQ(provider.requests().front().path(), "/token");
    EXPECT_TRUE(provider.requests().front().body.contains(
        QUrl::toPercentEncoding(QStringLiteral("https://localhost:%1/auth").arg(port))));
    EXPECT_TRUE(waitFor([&] { return topPageName().startsWith(QLatin1String("DefaultDashboard")); }))
        << "the window shows " << topPageName().toStdString();
    grab(QStringLiteral("oauth_2_signed_in"));

    // The certificate and its key were made in the data folder, the key readable by its owner only.
    const QDir identity(QDir(m_folder.subdir("data")).filePath(QStringLiteral("oauth-redirect")));
    QFile key(identity.filePath(QStringLiteral("oauth-redirect-key.pem")));
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
