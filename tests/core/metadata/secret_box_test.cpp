#include "core/db/db_repository.h"
#include "core/db/db_fixture.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/secret_box.h"
#include "core/metadata/secret_box_key_store.h"
#include "support/await_task.h"
#include "core/db/local_data_repository.h"
#include "support/fake_credential_store.h"
#include "support/file_bytes.h"
#include "support/printers.h"
#include "support/temp_dir.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(SecretBox, ProtectsOnceAndOpensOnlyWithItsKey)
{
    const SecretBox box(SecretBox::generateKey());
    const QString stored = box.protect(QStringLiteral("pässword"));
    EXPECT_TRUE(SecretBox::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("pässword")));
    EXPECT_NE(box.protect(QStringLiteral("pässword")), stored); // a fresh nonce every time
    EXPECT_EQ(box.protect(stored), stored);                     // never protected twice
    EXPECT_EQ(box.reveal(stored), QStringLiteral("pässword"));
    EXPECT_EQ(box.reveal(QStringLiteral("legacy clear")), QStringLiteral("legacy clear"));

    const SecretBox other(SecretBox::generateKey());
    EXPECT_THROW((void)other.reveal(stored), SecretError);
    QString damaged = stored;
    // A character inside the Base64 text (the last ones may only carry padding bits).
    const qsizetype at = SecretBox::prefix().size() + 8;
    damaged[at] = damaged[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW((void)box.reveal(damaged), SecretError);
    EXPECT_THROW((void)box.reveal(SecretBox::prefix() + QStringLiteral("@@")), SecretError);
    EXPECT_THROW(SecretBox(QByteArray(5, 'k')), SecretError);
}


TEST(SecretKeyStore, KeyLivesInTheCredentialStoreAndIsReused)
{
    TempDir dir;
    auto store = std::make_shared<FakeCredentialStore>();
    SecretKeyStore first(store, dir.path());
    const QByteArray key = awaitTask(first.loadOrCreateKey());
    EXPECT_EQ(key.size(), SecretBox::kKeySize);
    EXPECT_EQ(first.source(), SecretKeyStore::Source::CredentialStore);
    EXPECT_FALSE(QFileInfo::exists(first.fallbackFilePath()));
    SecretKeyStore second(store, dir.path());
    EXPECT_EQ(awaitTask(second.loadOrCreateKey()), key);
}

TEST(SecretKeyStore, WithoutACredentialStoreTheKeyIsAnOwnerOnlyFile)
{
    // Even a process that lets everyone read what it creates gets an owner-only key file.
    const mode_t previousMask = ::umask(0);
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    TempDir dir;
    auto store = std::make_shared<FakeCredentialStore>();
    store->answers = false;
    SecretKeyStore first(store, dir.subdir(QStringLiteral("data")));
    const QByteArray key = awaitTask(first.loadOrCreateKey());
    EXPECT_EQ(first.source(), SecretKeyStore::Source::FallbackFile);
    const QFileInfo file(first.fallbackFilePath());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(awaitTask(SecretKeyStore(store, dir.filePath(QStringLiteral("data"))).loadOrCreateKey()), key);

    // Once a credential store answers, the key moves into it and the file goes.
    store->answers = true;
    SecretKeyStore later(store, dir.filePath(QStringLiteral("data")));
    EXPECT_EQ(awaitTask(later.loadOrCreateKey()), key);
    EXPECT_EQ(later.source(), SecretKeyStore::Source::CredentialStore);
    EXPECT_EQ(store->entries[SecretKeyStore::account()], key);
    EXPECT_FALSE(QFileInfo::exists(later.fallbackFilePath()));
}

TEST(SecretKeyStore, LoadingTheKeyUnlocksInstanceSecrets)
{
    TempDir dir;
    auto store = std::make_shared<FakeCredentialStore>();
    AppInstanceSecrets::clearKey();
    awaitTask(AppInstanceSecrets::loadKey(dir.path(), store));
    ASSERT_TRUE(AppInstanceSecrets::hasKey());
    const SecretBox box(store->entries[SecretKeyStore::account()]);
    EXPECT_EQ(AppInstanceSecrets::reveal(box.protect(QStringLiteral("pw"))), QStringLiteral("pw"));
    AppInstanceSecrets::clearKey();
}

TEST(SecretKeyStore, KeyIsLoadedOnceForCallersArrivingTogether)
{
    TempDir dir;
    AppInstanceSecrets::clearKey();
    awaitTask(AppInstanceSecrets::ensureKey()); // no location: nothing to do
    EXPECT_FALSE(AppInstanceSecrets::hasKey());

    auto store = std::make_shared<FakeCredentialStore>();
    store->slow = true;
    AppInstanceSecrets::setKeyLocation(dir.path(), store);
    awaitTask([]() -> QCoro::Task<void> {
        auto first = AppInstanceSecrets::ensureKey();
        auto second = AppInstanceSecrets::ensureKey();
        co_await std::move(first);
        co_await std::move(second);
    }());
    EXPECT_TRUE(AppInstanceSecrets::hasKey());
    EXPECT_EQ(store->writes, 1);
    AppInstanceSecrets::clearKey();
    AppInstanceSecrets::setKeyLocation({}, nullptr);
}

TEST(SecretKeyStore, ADamagedKeyIsNeverReplaced)
{
    TempDir dir;
    auto store = std::make_shared<FakeCredentialStore>();
    store->entries[SecretKeyStore::account()] = QByteArray("short");
    SecretKeyStore keys(store, dir.path());
    EXPECT_THROW((void)awaitTask(keys.loadOrCreateKey()), SecretError);
    EXPECT_EQ(store->entries[SecretKeyStore::account()], QByteArray("short"));
}

namespace {

class InstanceSecretsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        AppInstanceSecrets::setKey(m_key);
        m_repo.initEntity(QStringLiteral("AppInstance"));
    }
    void TearDown() override
    {
        AppInstanceSecrets::clearKey();
        DbFixture::TearDown();
    }

    static Value instanceRow(const char *password)
    {
        Value row = Value::object();
        row["type"] = "oracleCloud";
        row["instance_name"] = "ERP";
        row["instance_code"] = "ERP";
        row["rest_type_code"] = "oracle";
        row["sequence"] = 1;
        row["host_name"] = "erp.example.com";
        row["user_name"] = "clerk";
        row["password"] = password;
        row["secret"] = "client-secret";
        row["login_key"] = "sap-api-key";
        return row;
    }
    Value storedRow() { return rowsOf(QStringLiteral("app_instance")).at(0); }

    QByteArray m_key = SecretBox::generateKey();
    DbRepository m_repo;
};

} // namespace

TEST_F(InstanceSecretsTest, RowsNeverHoldTheClearValue)
{
    Value row = instanceRow("s3cret!");
    const Value saved = m_repo.saveEntity(row, true);
    ASSERT_FALSE(saved.contains("error")) << saved.dump();
    const Value stored = storedRow();
    for (const char *column : {"password", "secret", "login_key"}) {
        const QString text = value::toQString(stored[column]);
        EXPECT_TRUE(SecretBox::isProtected(text)) << column;
    }
    EXPECT_FALSE(value::toQString(stored["password"]).contains(QStringLiteral("s3cret")));
    // Nor does the packed copy of the database file.
    connection().close();
    const QByteArray file = readFileBytes(connection().dbPath());
    EXPECT_FALSE(file.contains("sap-api-key"));
    EXPECT_FALSE(file.contains("s3cret!"));

    const auto record = m_repo.findEntityById(stored["id"].get<qint64>());
    const auto *instance = dynamic_cast<const AppInstance *>(record.get());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->password, QStringLiteral("s3cret!"));
    EXPECT_EQ(instance->secret, QStringLiteral("client-secret"));
    EXPECT_EQ(instance->loginKey, QStringLiteral("sap-api-key"));

    // Saving the row back as read (a form edit of another column) keeps it protected once.
    Value again = stored;
    again["description"] = "edited";
    m_repo.saveEntity(again);
    EXPECT_EQ(storedRow()["password"], stored["password"]);
}

TEST_F(InstanceSecretsTest, LegacyClearRowsAreReadAndProtectedOnTheNextWrite)
{
    (void)database();
    // Written as an earlier version did: straight SQL through its own connection, no protection.
    Database::open(connection().dbPath())
        .exec("INSERT INTO app_instance (type, instance_name, instance_code, rest_type_code, sequence, host_name, "
              "password) VALUES ('oracleCloud','ERP','ERP','oracle',1,'h',?1)",
              {Value("old-clear")});
    Value stored = storedRow();
    EXPECT_EQ(AppInstance::fromMap(stored).password, QStringLiteral("old-clear"));
    m_repo.saveEntity(stored);
    EXPECT_TRUE(SecretBox::isProtected(value::toQString(storedRow()["password"])));
    EXPECT_EQ(AppInstance::fromMap(storedRow()).password, QStringLiteral("old-clear"));
}

TEST_F(InstanceSecretsTest, AWrongOrMissingKeyFailsClearlyAndLosesNothing)
{
    Value row = instanceRow("s3cret!");
    m_repo.saveEntity(row, true);
    const Value before = storedRow();

    // The instance is still listed, locked, with no secret at all rather than a wrong one.
    for (const bool withKey : {true, false}) {
        if (withKey)
            AppInstanceSecrets::setKey(SecretBox::generateKey());
        else
            AppInstanceSecrets::clearKey();
        const AppInstance locked = AppInstance::fromMap(before);
        EXPECT_TRUE(locked.secretsLocked) << withKey;
        EXPECT_EQ(locked.instanceCode, QStringLiteral("ERP"));
        EXPECT_FALSE(locked.password || locked.secret || locked.loginKey) << withKey;
    }
    EXPECT_EQ(storedRow(), before);

    // Without a key a clear secret is refused rather than stored.
    Value another = instanceRow("other");
    const Value result = m_repo.saveEntity(another, true);
    EXPECT_TRUE(result.contains("error"));
    EXPECT_EQ(countOf(QStringLiteral("app_instance")), 1);
}

TEST_F(InstanceSecretsTest, EveryWayOfNamingTheTableOrValueIsProtected)
{
    // SQLite finds the table whatever the letter case of its name, and imports may carry a
    // numeric password: none of these may reach the row in the clear.
    struct Case {
        const char *table;
        Value password;
        const char *clear;
    };
    const std::vector<Case> cases{
        {"app_instance", Value(123456), "123456"},
        {"APP_INSTANCE", Value("upper-case"), "upper-case"},
        {"App_Instance", Value("mixed-case"), "mixed-case"},
    };
    for (const Case &c : cases) {
        Value row = instanceRow("");
        row["password"] = c.password;
        DbRepository repo;
        const Value saved = repo.newSaveEntity(row, true, QString::fromLatin1(c.table));
        ASSERT_FALSE(saved.contains("error")) << c.table << saved.dump();
        const Value stored = rowsOf(QStringLiteral("app_instance")).back();
        EXPECT_TRUE(SecretBox::isProtected(value::toQString(stored["password"]))) << c.table << stored["password"].dump();
        EXPECT_TRUE(SecretBox::isProtected(value::toQString(stored["secret"]))) << c.table;
        EXPECT_EQ(AppInstance::fromMap(stored).password, QString::fromLatin1(c.clear)) << c.table;
    }
}

TEST_F(InstanceSecretsTest, ARowThatDoesNotOpenHidesNoOtherInstance)
{
    Value good = instanceRow("fine");
    m_repo.saveEntity(good, true);
    AppInstanceSecrets::setKey(SecretBox::generateKey());
    Value other = instanceRow("under-another-key");
    other["instance_code"] = "OTHER";
    m_repo.saveEntity(other, true);
    AppInstanceSecrets::setKey(m_key);

    const std::vector<AppInstance> all = LocalDataRepository::getAllRecordsAsObjects<AppInstance>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].secretsLocked);
    EXPECT_EQ(all[0].password, QStringLiteral("fine"));
    EXPECT_TRUE(all[1].secretsLocked);
    EXPECT_FALSE(all[1].password.has_value());
}

TEST_F(InstanceSecretsTest, AClearValueThatLooksProtectedIsStillProtected)
{
    const QString lookalike = SecretBox::prefix() + QStringLiteral("not-really-protected");
    Value row = instanceRow("x");
    row["password"] = lookalike.toStdString();
    row["login_key"] = (SecretBox::prefix() + QStringLiteral("AAAA")).toStdString();
    m_repo.saveEntity(row, true);

    const Value stored = storedRow();
    EXPECT_NE(value::toQString(stored["password"]), lookalike);
    const AppInstance read = AppInstance::fromMap(stored);
    EXPECT_FALSE(read.secretsLocked);
    EXPECT_EQ(read.password, lookalike);
    EXPECT_EQ(read.loginKey, SecretBox::prefix() + QStringLiteral("AAAA"));
}

TEST_F(InstanceSecretsTest, RawSqlCannotWriteAClearSecret)
{
    Value row = instanceRow("s3cret!");
    m_repo.saveEntity(row, true);
    const Value before = storedRow();
    const std::vector<std::pair<const char *, QString>> refused = {
        {"insert", QStringLiteral("INSERT INTO app_instance (type, instance_name, instance_code, rest_type_code, "
                                  "sequence, host_name, password) VALUES ('oracleCloud','B','B','oracle',2,'h','clear')")},
        {"insert of a numeric key", QStringLiteral("INSERT INTO App_Instance (type, instance_name, instance_code, "
                                                   "rest_type_code, sequence, host_name, login_key) "
                                                   "VALUES ('sap','C','C','sap',3,'h',12345)")},
        {"update", QStringLiteral("UPDATE app_instance SET login_key = 'clear-key'")},
        {"update of the secret", QStringLiteral("update APP_INSTANCE set secret = 'clear-secret' where id = 1")},
    };
    for (const auto &[name, sql] : refused) {
        EXPECT_THROW(connection().executeOrThrow(sql), std::exception) << name;
        EXPECT_FALSE(connection().runSQL(sql).has_value()) << name;
    }
    EXPECT_EQ(rowsOf(QStringLiteral("app_instance")), std::vector<Value>{before});

    // Writes that carry no clear secret go through.
    connection().executeOrThrow(QStringLiteral("UPDATE app_instance SET description = 'edited', password = NULL"));
    connection().executeOrThrow(QStringLiteral("INSERT INTO app_instance (type, instance_name, instance_code, "
                                               "rest_type_code, sequence, host_name) "
                                               "VALUES ('oracleCloud','D','D','oracle',4,'h')"));
    EXPECT_EQ(countOf(QStringLiteral("app_instance")), 2);
    // Also after the table was made again.
    connection().executeOrThrow(QStringLiteral("ALTER TABLE app_instance RENAME TO old_instance; "
                                               "CREATE TABLE app_instance AS SELECT * FROM old_instance WHERE 0"));
    EXPECT_THROW(connection().executeOrThrow(refused.front().second), std::exception);
}

TEST(SecretKeyStore, AKeyTheCredentialStoreLostIsReportedNotReplaced)
{
    TempDir dir;
    auto store = std::make_shared<FakeCredentialStore>();
    (void)awaitTask(SecretKeyStore(store, dir.path()).loadOrCreateKey());
    store->entries.clear();

    SecretKeyStore lost(store, dir.path());
    try {
        (void)awaitTask(lost.loadOrCreateKey());
        FAIL() << "a lost key must not be replaced by a new one";
    } catch (const SecretError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("key missing"))) << e.what();
    }
    EXPECT_TRUE(store->entries.empty());
    EXPECT_FALSE(QFileInfo::exists(lost.fallbackFilePath()));
}

TEST(SecretKeyStore, AStoreThatHeldTheKeyAndFallsSilentGivesNoSecondKey)
{
    // A locked keyring or an unlock prompt nobody answers must not make a new key: values
    // protected with it would not open once the store answers again with the first key.
    TempDir dir;
    auto store = std::make_shared<FakeCredentialStore>();
    const QByteArray key = awaitTask(SecretKeyStore(store, dir.path()).loadOrCreateKey());

    store->answers = false;
    SecretKeyStore silent(store, dir.path());
    EXPECT_THROW((void)awaitTask(silent.loadOrCreateKey()), SecretError);
    EXPECT_FALSE(QFileInfo::exists(silent.fallbackFilePath()));

    store->answers = true;
    EXPECT_EQ(awaitTask(SecretKeyStore(store, dir.path()).loadOrCreateKey()), key);

    // A machine that has no credential store any more still gets a key, in the file.
    store->missing = true;
    SecretKeyStore gone(store, dir.path());
    const QByteArray fileKey = awaitTask(gone.loadOrCreateKey());
    EXPECT_EQ(gone.source(), SecretKeyStore::Source::FallbackFile);
    EXPECT_EQ(fileKey.size(), SecretBox::kKeySize);
}
