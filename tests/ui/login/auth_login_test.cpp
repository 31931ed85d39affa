// The OAuth login page under offscreen: its panel, a sign-in in progress, a failure with its reason,
// and a success that opens the dashboard. Screenshots land in screenshots/auth_login_*.png.
#include "core/metadata/app_instance.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "support/fake_http_server.h"
#include "support/returning_browser.h"
#include "ui/kit/app_bar.h"
#include "ui/login/auth_login.h"
#include "ui/login/login_button.h"
#include "ui/shell/navigator.h"
#include "ui/shell/notices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Stands in for the real navigation and keeps the page names passed to replaceAll, in order, so a
// test can tell which page a sign-in led to. A push leaves no trace here.
class PageRecorder : public ShellNavigation {
public:
    QStringList replaced;
    void push(QObject *, const PageRequest &) override {}
    void replaceAll(QObject *, const PageRequest &request) override { replaced << request.page; }
};

// Runs the login page against a token endpoint on a local fake server and a browser object owned
// by the fixture. SetUp hooks both into the page through its registration, openPage makes the
// page, and the tests then drive it by clicks while waitFor lets events run.
class AuthLoginPage : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        // Listening on port 0 makes the system pick a free port. Its number is kept and the probe
        // closed again, so that the login can listen on that port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        // The token in this fixed answer is what the sign-in test later expects to find on the
        // instance.
        m_provider.route("POST", "/token", FakeResponse::json(R"({"access_token":"at","token_type":"bearer"})"));
        m_instance = std::make_shared<AppInstance>(4, EntityType::msDynamics, QStringLiteral("Dynamics Sales"),
                                                   QStringLiteral("D365"), QStringLiteral("https://erp.example.com"),
                                                   std::nullopt, AuthorizationType::OAuth2, std::nullopt);
        m_instance->identifier = QStringLiteral("id");
        m_instance->secret = QStringLiteral("secret");
        m_instance->authorizationEndPoint = QStringLiteral("https://login.example.com/authorize");
        m_instance->tokenEndPoint = m_provider.url(QStringLiteral("/token")).toString();
        ShellServices::setNavigation(&m_navigation);
        // The setup function reads the fixture's members when it is called, not when it is
        // registered. A test can therefore change m_timeout or occupy m_port before it opens the
        // page.
        m_previousPage = registerAuthLoginPage([this](DesktopOauthLogin &login) {
            login.setPortOverride(m_port);
            login.setLauncher(&m_browser);
            login.setRedirectTimeout(m_timeout);
        });
    }
    void TearDown() override
    {
        // The registered setup function holds a pointer to this fixture, which is gone after the
        // test, so the earlier factory is put back.
        PageRegistry::add(LoginButton::authLoginPage, m_previousPage);
        ShellServices::setNavigation(nullptr);
        GlobalStates::reset();
    }

    std::unique_ptr<QWidget> openPage(QSize size)
    {
        std::unique_ptr<QWidget> page(PageRegistry::create({.page = LoginButton::authLoginPage, .instance = m_instance}));
        page->resize(size);
        page->show();
        return page;
    }
    // Events are processed between the checks, since timers and queued signals of this thread
    // would otherwise stand still. The condition is tested before the deadline, so one that
    // already holds succeeds at once, and false means the time ran out.
    static bool waitFor(const std::function<bool()> &condition, int ms = 8000)
    {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void grab(QWidget *w, const QString &name)
    {
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/auth_login_") + name + QStringLiteral(".png"));
    }
    // The page must contain an AuthLogin, because the result of the lookup is used unchecked.
    static DesktopOauthLogin::Status status(QWidget *page)
    {
        return page->findChild<AuthLogin *>()->login()->state().status;
    }

    FakeHttpServer m_provider;
    quint16 m_port = 0;
    std::chrono::milliseconds m_timeout = 10s;
    ReturningBrowser m_browser;
    PageRegistry::Factory m_previousPage;
    PageRecorder m_navigation;
    std::shared_ptr<AppInstance> m_instance;
};

TEST_F(AuthLoginPage, PanelPressAndSignedInView)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        // The check below compares the whole list with a single entry, so the entry from the
        // previous size has to go first.
        m_navigation.replaced.clear();
        const QString tag = QString::number(size.width());
        auto page = openPage(size);
        EXPECT_EQ(qobject_cast<Page *>(page.get())->appBar()->title(), QStringLiteral("Login"));
        ASSERT_TRUE(waitFor([&] { return status(page.get()) == DesktopOauthLogin::Status::Ready; }));
        auto *button = page->findChild<QPushButton *>(QStringLiteral("authLoginButton"));
        EXPECT_EQ(button->text(), QStringLiteral("Login to Dynamics Sales"));
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("authLoginText"))->text(), AuthLogin::kPanelText);
        grab(page.get(), QStringLiteral("panel_") + tag);

        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return status(page.get()) == DesktopOauthLogin::Status::SignedIn; }))
            << page->findChild<AuthLogin *>()->login()->state().message.toStdString();
        EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("authLoginSignedIn"))->isVisible());
        EXPECT_EQ(m_navigation.replaced, QStringList{PageNames::defaultDashboardErp});
        EXPECT_EQ(m_instance->accessToken, QStringLiteral("at"));
        grab(page.get(), QStringLiteral("signed_in_") + tag);
        // The state left by this sign-in is dropped, so the next size starts without it.
        GlobalStates::reset();
    }
}

TEST_F(AuthLoginPage, WaitingSheetThenFailureShowsItsReasonUnderTheButton)
{
    // The browser never comes back with an answer, so the sign-in can end only by its timeout.
    // That is cut to 400 ms, well within the 8000 ms that waitFor allows.
    m_browser.returns = false;
    m_timeout = 400ms;
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        const QString tag = QString::number(size.width());
        auto page = openPage(size);
        ASSERT_TRUE(waitFor([&] { return status(page.get()) == DesktopOauthLogin::Status::Ready; }));
        auto *button = page->findChild<QPushButton *>(QStringLiteral("authLoginButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        // No events run between the click and this check, so the change to SigningIn has to happen
        // within the click itself.
        ASSERT_EQ(status(page.get()), DesktopOauthLogin::Status::SigningIn);
        EXPECT_FALSE(button->isEnabled());
        ASSERT_NE(page->findChild<BottomSheet *>(), nullptr);
        grab(page.get(), QStringLiteral("waiting_") + tag);

        ASSERT_TRUE(waitFor([&] { return status(page.get()) == DesktopOauthLogin::Status::Failed; }));
        auto *error = page->findChild<QLabel *>(QStringLiteral("authLoginError"));
        EXPECT_TRUE(error->isVisible());
        EXPECT_TRUE(error->text().startsWith(QStringLiteral("No answer came back from the sign-in page")));
        EXPECT_TRUE(button->isEnabled());
        // The sheet may be hidden or already deleted, and both count as closed. It is looked up
        // again on each pass so that no pointer to a deleted sheet is used.
        ASSERT_TRUE(waitFor([&] {
            const auto *sheet = page->findChild<BottomSheet *>();
            return !sheet || !sheet->isVisible();
        }));
        grab(page.get(), QStringLiteral("failed_") + tag);
    }
}

TEST_F(AuthLoginPage, TakenPortShowsTheInvalidPortDialogInsteadOfOpeningTheBrowser)
{
    QTcpServer holder;
    // Takes the very port the login is told to use. It has to be held before the page opens and
    // stays held until the end of the test, as the holder is a local object.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, m_port));
    auto page = openPage({1280, 800});
    ASSERT_TRUE(waitFor([&] { return status(page.get()) == DesktopOauthLogin::Status::PortUnavailable; }));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("authLoginButton")), Qt::LeftButton);
    // Gives work queued by the click a chance to run before the browser count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_browser.opened, 0);
    EXPECT_EQ(status(page.get()), DesktopOauthLogin::Status::PortUnavailable);
}

} // namespace
