#include "core/metadata/secret_box.h"
#include "core/metadata/secret_box_key_store.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The credential-store road against a real Secret Service: a private D-Bus session bus with
// gnome-keyring on it, both started by the test and stopped after it. The whole test is
// skipped (and says why) on a machine without those programs.
namespace {

class SecretServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (dbus.isEmpty() || keyring.isEmpty() || !QLibrary(QStringLiteral("secret-1"), 0).load())
            GTEST_SKIP() << "no dbus-daemon, gnome-keyring-daemon or libsecret: the Secret Service road is not tested";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.subdir(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.subdir(QStringLiteral("config")));
        const QString runtime = m_dir.subdir(QStringLiteral("run"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

        // A bus without service activation: only the daemon started here can answer, and no
        // stray keyring daemon is started behind the test's back.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile configFile(config);
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
        configFile.write(QStringLiteral(
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                             .arg(runtime)
                             .toUtf8());
        configFile.close();
        m_bus.setProcessEnvironment(env);
        m_bus.start(dbus, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_bus.waitForStarted(5000));
        ASSERT_TRUE(m_bus.waitForReadyRead(5000)) << "dbus-daemon printed no address";
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

        m_keyring.setProcessEnvironment(env);
        m_keyring.start(keyring, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                  QStringLiteral("--components=secrets")});
        ASSERT_TRUE(m_keyring.waitForStarted(5000));
        m_keyring.write("test-keyring-password\n");
        m_keyring.closeWriteChannel();

        // This process talks to the private bus from now on (libsecret reads it on first use).
        // The runtime folder goes with the test's folder, so both are put back afterwards: a later
        // test of this executable would otherwise find a folder that no longer exists.
        m_savedEnvironment.emplace();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
            m_savedEnvironment->push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }

    void TearDown() override
    {
        if (m_bus.state() != QProcess::NotRunning)
            keepProcessWhenTheBusGoes();
        for (QProcess *p : {&m_keyring, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
        if (m_savedEnvironment) {
            for (const SavedVariable &variable : *m_savedEnvironment) {
                if (variable.wasSet)
                    qputenv(variable.name, variable.value);
                else
                    qunsetenv(variable.name);
            }
        }
    }

    // The session-bus connection that libsecret shares ends the process when its bus goes
    // away, which would kill every test that runs after this one in the same executable.
    static void keepProcessWhenTheBusGoes()
    {
        QLibrary gio(QStringLiteral("gio-2.0"), 0);
        QLibrary gobject(QStringLiteral("gobject-2.0"), 0);
        using BusGet = void *(*)(int busType, void *cancellable, void **error);
        using SetExitOnClose = void (*)(void *connection, int exitOnClose);
        using Unref = void (*)(void *object);
        const auto busGet = reinterpret_cast<BusGet>(gio.resolve("g_bus_get_sync"));
        const auto setExitOnClose = reinterpret_cast<SetExitOnClose>(gio.resolve("g_dbus_connection_set_exit_on_close"));
        const auto unref = reinterpret_cast<Unref>(gobject.resolve("g_object_unref"));
        if (!busGet || !setExitOnClose || !unref)
            return;
        constexpr int kSessionBus = 2; // G_BUS_TYPE_SESSION
        if (void *connection = busGet(kSessionBus, nullptr, nullptr)) {
            setExitOnClose(connection, 0);
            unref(connection);
        }
    }

    // The daemon needs a moment to claim its name and unlock its keyring: wait until a probe
    // entry can be written.
    bool storeIsReady(KeychainCredentialStore &store)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (awaitTask(store.write(QStringLiteral("probe"), QByteArray("1"))))
                return awaitTask(store.remove(QStringLiteral("probe")));
            QThread::msleep(100);
        }
        return false;
    }

    struct SavedVariable {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    std::optional<std::vector<SavedVariable>> m_savedEnvironment;
    TempDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
};

} // namespace

TEST_F(SecretServiceTest, KeyIsKeptInTheCredentialStoreAndFoundAgain)
{
    auto store = std::make_shared<KeychainCredentialStore>(QStringLiteral("PontumTest"), std::chrono::seconds(5));
    ASSERT_TRUE(storeIsReady(*store)) << "the private keyring never accepted an entry";
    const auto before = awaitTask(store->read(SecretKeyStore::account()));
    ASSERT_EQ(before.status, CredentialStore::Status::NotFound) << before.error.toStdString();

    SecretKeyStore first(store, m_dir.filePath(QStringLiteral("app")));
    const QByteArray key = awaitTask(first.loadOrCreateKey());
    EXPECT_EQ(first.source(), SecretKeyStore::Source::CredentialStore);
    EXPECT_FALSE(QFile::exists(first.fallbackFilePath()));

    const auto stored = awaitTask(store->read(SecretKeyStore::account()));
    ASSERT_EQ(stored.status, CredentialStore::Status::Found);
    EXPECT_EQ(stored.data, key);

    SecretKeyStore second(store, m_dir.filePath(QStringLiteral("app")));
    const QByteArray again = awaitTask(second.loadOrCreateKey());
    EXPECT_EQ(again, key);
    const SecretBox box(again);
    EXPECT_EQ(box.reveal(SecretBox(key).protect(QStringLiteral("pw"))), QStringLiteral("pw"));

    EXPECT_TRUE(awaitTask(store->remove(SecretKeyStore::account())));
    EXPECT_EQ(awaitTask(store->read(SecretKeyStore::account())).status, CredentialStore::Status::NotFound);
}
