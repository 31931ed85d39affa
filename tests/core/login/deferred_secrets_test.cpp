// A start that reads the instances before the secrets key is there: the secrets stay locked,
// then open into the same instance objects that the login form already holds.
#include "core/db/db_fixture.h"

#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/record_classes.h"
#include "core/metadata/secret_box.h"
#include "core/session/local_app_instance_source.h"

#include "support/await_task.h"
#include "support/printers.h"

namespace {

// Writes one app_instance row while a generated key is set, then takes the key away, so each test
// body starts with stored secrets and no key to open them. The tests read that row through
// LocalAppInstanceSource, set a key, and hand the list they already hold to openLockedSecrets. The
// key is process-wide state, which is why the order of setKey, insert and clearKey matters.
class DeferredSecretsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        registerRecordClasses();
        // Must come before the insert, so that the row is written under m_key, the key the first
        // test later brings back.
        AppInstanceSecrets::setKey(m_key);
        Value row = {{"type", "msDynamics"},      {"instance_name", "ERP"},     {"instance_code", "ERP"},
                     {"rest_type_code", "odata"}, {"sequence", 1},              {"host_name", "https://erp.example.com"},
                     {"user_name", "clerk"},      {"password", "stored-pw"},    {"login_key", "api-key"}};
        connection().insertObject(QStringLiteral("app_instance"), row);
        AppInstanceSecrets::clearKey();
    }
    void TearDown() override
    {
        // The key is held statically and would otherwise outlive this fixture into the next test.
        AppInstanceSecrets::clearKey();
        DbFixture::TearDown();
    }

    QByteArray m_key = SecretBox::generateKey();
};

TEST_F(DeferredSecretsTest, TheFirstReadLeavesSecretsLockedAndTheyOpenIntoTheSameInstances)
{
    LocalAppInstanceSource source(/*keyAfterFirstRead=*/true);
    const QList<std::shared_ptr<AppInstance>> first = awaitTask(source.findExistingAppInstanceRecords());
    ASSERT_EQ(first.size(), 1);
    // A second pointer to the listed object: the later expectations read through it, so they would
    // fail if opening built new instances.
    const std::shared_ptr<AppInstance> erp = first.front();
    EXPECT_TRUE(erp->secretsLocked);
    EXPECT_FALSE(erp->password);
    EXPECT_EQ(erp->userName, "clerk") << "the names and everything but the secrets are there at once";

    AppInstanceSecrets::setKey(m_key); // the key has come in after the first screen
    awaitTask(LocalAppInstanceSource::openLockedSecrets(first));
    EXPECT_FALSE(erp->secretsLocked);
    EXPECT_EQ(erp->password, "stored-pw");
    EXPECT_EQ(erp->loginKey, "api-key");
}

TEST_F(DeferredSecretsTest, WithAnotherKeyTheSecretsStayLockedAndEmpty)
{
    LocalAppInstanceSource source(/*keyAfterFirstRead=*/true);
    const QList<std::shared_ptr<AppInstance>> first = awaitTask(source.findExistingAppInstanceRecords());
    // A fresh key, different from m_key, which cannot open the row. The call still has to return
    // normally, with the flag set and both values unset.
    AppInstanceSecrets::setKey(SecretBox::generateKey());
    awaitTask(LocalAppInstanceSource::openLockedSecrets(first));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first.front()->secretsLocked);
    EXPECT_FALSE(first.front()->password);
    EXPECT_FALSE(first.front()->loginKey);
}

} // namespace
