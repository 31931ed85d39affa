// The login form's choices, its fields and the stored password that is never shown.
#include "login_fixture.h"

#include "core/login/login_cubit.h"
#include "core/login/login_form_model.h"
#include "core/session/app_instance_source.h"

#include "support/await_task.h"
#include "support/printers.h"

namespace {

// Offers five instances that differ in authorisation type and stored credentials, and checks what
// choosing each of them does to the form model. The instances go into the session state, and a
// choice is made by id through setInstanceValue. The model member is built before the constructor
// body loads the list, so it has to look the instance up when the choice is made. The last tests
// leave the model aside and check the list entries and the cubit that fills the list at start-up.
class LoginFormModelTest : public LoginTest {
protected:
    LoginFormModelTest()
    {
        sample = instance(0, EntityType::local, AuthorizationType::noAuth);
        sample->userName = QStringLiteral("stored-user");
        sample->password = QStringLiteral("stored-pw");
        keyed = instance(1, EntityType::sapHanaCloud, AuthorizationType::basic);
        keyed->loginKey = QStringLiteral("key");
        basic = instance(2, EntityType::msDynamics, AuthorizationType::basic);
        // Set but empty, unlike the unset key of the other instances. It has to count as no key,
        // so choice 2 still shows both fields.
        basic->loginKey = QString();
        basic->userName = QStringLiteral("ann");
        basic->password = QStringLiteral("stored-pw");
        oauth = instance(3, EntityType::salesForce, AuthorizationType::OAuth2Local);
        oauth->userName = QStringLiteral("someone");
        untyped = instance(4, EntityType::oracleCloud, std::nullopt);
        load({sample, keyed, basic, oauth, untyped});
    }
    std::shared_ptr<AppInstance> sample, keyed, basic, oauth, untyped;
    LoginFormModel model;
};

TEST_F(LoginFormModelTest, WhichChoicesHideTheCredentialFields)
{
    EXPECT_FALSE(model.userNamePasswordNotRequired()) << "before any choice both fields show";
    struct Case {
        std::optional<qint64> id;
        bool hidden;
    };
    // Hidden for 0 (no authorisation), 1 (basic, but with a login key) and 3 (OAuth). Shown for 2,
    // whose key is empty, for 4, which has no authorisation type, and for 99, which is not in the
    // list.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false},
                         Case{99, false}}) {
        model.setInstanceValue(c.id);
        EXPECT_EQ(model.userNamePasswordNotRequired(), c.hidden) << (c.id ? *c.id : -1);
    }
    // The loop ended on 99, so this also shows that the earlier match, 4, was dropped.
    EXPECT_FALSE(model.selectedInstance()) << "a choice that matches nothing chooses nothing";
}

TEST_F(LoginFormModelTest, AChoiceFillsTheFieldsFromTheStoredInstance)
{
    model.setInstanceValue(2);
    EXPECT_EQ(model.selectedInstance(), basic);
    EXPECT_EQ(model.userName().text(), "ann");
    EXPECT_EQ(model.password().text(), "stored-pw");
    model.setInstanceValue(3);
    EXPECT_EQ(model.userName().text(), "someone");
    // Instance 3 has no password, so the field must be emptied: text left from instance 2 would
    // otherwise be sent with the wrong instance.
    EXPECT_EQ(model.password().text(), "");
    EXPECT_EQ(LoginFormModel::validatePassword(model.password().text()), "Enter your password");
    EXPECT_EQ(LoginFormModel::validateUserName(QString()), "Enter your username");
    EXPECT_FALSE(LoginFormModel::validateUserName(QStringLiteral("ann")));
}

TEST_F(LoginFormModelTest, AStoredPasswordIsNeverRevealedButWhatTheUserTypesIs)
{
    model.setInstanceValue(2);
    ASSERT_TRUE(model.passwordHidden());
    EXPECT_FALSE(model.canRevealPassword());
    model.togglePasswordHidden();
    EXPECT_TRUE(model.passwordHidden()) << "the reveal toggle showed a stored password";

    // Typing over it drops the stored password first.
    EXPECT_TRUE(model.beginPasswordEdit());
    // beginPasswordEdit returned true because the field held the stored password, and it emptied
    // the field on the way.
    EXPECT_EQ(model.password().text(), "");
    model.password().setText(QStringLiteral("typed"));
    // The text is now the user's own, so a second call reports false and must leave it alone. From
    // here on the toggle works in both directions.
    EXPECT_FALSE(model.beginPasswordEdit());
    model.togglePasswordHidden();
    EXPECT_FALSE(model.passwordHidden());
    model.togglePasswordHidden();
    EXPECT_TRUE(model.passwordHidden());

    // A new choice starts obscured again.
    model.togglePasswordHidden();
    // The toggle just before made the password visible. Choosing the same id again refills the
    // stored password, so the field must go back to hidden and refuse to be revealed.
    model.setInstanceValue(2);
    EXPECT_TRUE(model.passwordHidden());
    EXPECT_FALSE(model.canRevealPassword());
}

TEST_F(LoginFormModelTest, EntriesOfTheInstanceList)
{
    auto web = instance(5, EntityType::zanREST, AuthorizationType::JWT);
    web->instanceName = QStringLiteral("ZANDORO_WEB");
    load({sample, web});
    const QList<InstanceListEntry> entries = InstanceList::entries();
    ASSERT_EQ(entries.size(), 2);
    // The third value joins "Instance_", the shown name, "_" and the id. The shown name is used,
    // not the raw one: ZANDORO_WEB with id 5 gives "Instance_Zandoro Web_5".
    EXPECT_EQ(entries[0], (InstanceListEntry{"Instance 0", 0, "Instance_Instance 0_0"}));
    EXPECT_EQ(entries[1], (InstanceListEntry{"Zandoro Web", 5, "Instance_Zandoro Web_5"}));
    // An unset list means nothing has been loaded yet, which differs from a loaded list of length
    // zero. Both must be readable without a check by the caller.
    SessionState::instance().loadedAppInstanceList.reset();
    EXPECT_TRUE(InstanceList::entries().isEmpty());
}

// Instances as the start-up reads them; the read can be made to fail.
class CountingSource : public AppInstanceSource {
public:
    int reads = 0;
    bool fail = false;
    QList<std::shared_ptr<AppInstance>> instances;
    QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() override
    {
        // Counted before the possible throw, so a failed read counts too.
        ++reads;
        if (fail)
            throw std::runtime_error("the database is locked");
        const QList<std::shared_ptr<AppInstance>> copy = instances; // co_return of a member moves it out
        co_return copy;
    }
    QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() override { co_return {}; }
};

TEST_F(LoginFormModelTest, TheCubitLoadsOnceAndStaysWaitingWhenTheReadFails)
{
    CountingSource source;
    source.instances = {basic};
    session::setAppInstanceSource(&source);
    // The fixture's constructor has already loaded a list, and init would take it as loaded and
    // read nothing.
    SessionState::instance().loadedAppInstanceList.reset();

    source.fail = true;
    LoginCubit cubit;
    // The read throws inside init. The cubit has to stay in LoginInitial, which leaves the next
    // init free to try again.
    awaitTask(cubit.init());
    EXPECT_EQ(cubit.state(), LoginCubit::State::LoginInitial);

    source.fail = false;
    int emitted = 0;
    // Connected after the failed attempt, so emitted counts just the change to LoginLoaded.
    QObject::connect(&cubit, &LoginCubit::stateChanged, [&emitted] { ++emitted; });
    awaitTask(cubit.init());
    awaitTask(cubit.init()); // the list is loaded now: nothing is read again, nothing emitted
    // The registered pointer refers to a local object and has to be withdrawn before that object
    // goes out of scope.
    session::setAppInstanceSource(nullptr);
    EXPECT_EQ(cubit.state(), LoginCubit::State::LoginLoaded);
    EXPECT_EQ(emitted, 1);
    // One failed read, one successful read, and none for the third init.
    EXPECT_EQ(source.reads, 2);
    EXPECT_EQ(SessionState::instance().loadedAppInstanceList, QList<std::shared_ptr<AppInstance>>({basic}));
}

} // namespace
