/*
 * Checks the cubit and its service apart from the real catalogue: the schema check and upgrade,
 * the panels, generic actions, worker lookup, saving a form and the two generator operations. The
 * usual path is a scripted function handed to the cubit, an awaited operation, and a recorder that
 * has collected the emitted states for comparison with the expected sequence. Failures may arrive
 * as a thrown error, as an answer text or as a missing dependency, and the tests fix which state
 * and text each one leads to. Settings, catalogue, notices and generators are shared by the
 * process, so whatever a test replaces has to be put back or cleared.
 */
#include "core/admin/action_workers.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_notices.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Kind = AppActionsState::Kind;

// Records every state a holder emits, with its notice text.
struct Recorder {
    // The cubit is the connection's context, so the connection ends with the cubit. The lambda
    // points to this recorder, which therefore has to be alive for each emission; the tests
    // declare it after the cubit and await their work inside the same scope.
    explicit Recorder(AppActionsCubit &cubit)
    {
        QObject::connect(&cubit, &AppActionsCubit::stateChanged, &cubit, [this](const AppActionsState &state) {
            kinds.push_back(state.kind);
            messages.push_back(state.message);
            notices.push_back(AppActionsNotices::textOf(state));
            // The panels travel with each state, so the counts show whether a later state has
            // dropped them.
            panelCounts.push_back(state.panels.size());
        });
    }
    std::vector<Kind> kinds;
    QStringList messages;
    QStringList notices;
    std::vector<size_t> panelCounts;
};

// The first function answers whether the database is up to date, the second performs the upgrade
// and returns the new version or an error text.
AppActionsCubit::Schema schemaAnswering(std::function<bool()> check, std::function<QString()> update)
{
    return {std::move(check), std::move(update)};
}

class AppActionsCubitTest : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override
    {
        // A catalogue set by a test may refer to that test's locals, which are gone by now, so it
        // has to be dropped before anything calls it again.
        AppActionsService::setCatalogue({});
        GlobalStates::reset();
    }
};

// The update function stands in for the schema upgrade; last and notice are the final state and
// the text it shows.
struct UpgradeCase {
    const char *name;
    std::function<QString()> update;
    Kind last;
    const char *notice;
};

class SchemaUpgrade : public AppActionsCubitTest, public testing::WithParamInterface<UpgradeCase> {};

// The upgrade reports Updating, then Updated with the version, or UpdateError: an answer that
// starts with "error" is a failure although nothing was thrown.
TEST_P(SchemaUpgrade, EndsInTheStateOfItsRealOutcome)
{
    // The check answers false throughout, so a flag that is true at the end can come from the
    // upgrade alone.
    AppActionsCubit cubit(nullptr, nullptr, Value::object(), std::nullopt, schemaAnswering([] { return false; }, GetParam().update));
    Recorder seen(cubit);

    awaitTask(cubit.updateDbFromJsonFile());

    // Guards the two index accesses below.
    ASSERT_EQ(seen.kinds, (std::vector<Kind>{Kind::Updating, GetParam().last}));
    EXPECT_EQ(seen.notices[0], QStringLiteral("Updating database is in progress and it might take few minutes. This message will be "
                                              "removed after the update process is completed"));
    EXPECT_EQ(seen.notices[1], QString::fromUtf8(GetParam().notice));
    // The stored flag has to be true exactly when the run ended in Updated; neither kind of
    // failure may mark the database as up to date.
    EXPECT_EQ(SettingsState::instance().isDatabaseUpToDate == true, GetParam().last == Kind::Updated);
}

// A returned text such as "21" is taken as the version. The returned "error is :" text and the
// thrown "disk full" both get the same prefix, so the user sees one form of failure whichever way
// it came.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaUpgrade,
    testing::Values(
        UpgradeCase{"new_version", [] { return QStringLiteral("21"); }, Kind::Updated,
                    "Action is successfully completed. \nDatabase is successfully updated with version 21"},
        UpgradeCase{"error_answer", [] { return QStringLiteral("error is :\nno such table"); }, Kind::UpdateError,
                    "Error in completing last action : Error in updating database : error is :\nno such table"},
        UpgradeCase{"thrown", []() -> QString { throw std::runtime_error("disk full"); }, Kind::UpdateError,
                    "Error in completing last action : Error in updating database : disk full"}),
    [](const testing::TestParamInfo<UpgradeCase> &info) { return std::string(info.param.name); });

TEST_F(AppActionsCubitTest, TheSchemaCheckStoresItsAnswerOrKeepsTheLastOneWhenItFails)
{
    // Both flags are captured by reference, so one cubit can be taken through the answers false,
    // true and a failure without being rebuilt.
    bool upToDate = false;
    bool fails = false;
    AppActionsCubit cubit(nullptr, nullptr, Value::object(), std::nullopt, schemaAnswering(
                                                                                [&] {
                                                                                    if (fails)
                                                                                        throw std::runtime_error("locked");
                                                                                    return upToDate;
                                                                                },
                                                                                [] { return QString(); }));
    Recorder seen(cubit);

    awaitTask(cubit.checkDbStatus());
    EXPECT_EQ(SettingsState::instance().isDatabaseUpToDate, false);
    upToDate = true;
    awaitTask(cubit.checkDbStatus());
    EXPECT_EQ(SettingsState::instance().isDatabaseUpToDate, true);
    fails = true;
    awaitTask(cubit.checkDbStatus());
    // The failed check leaves the last known answer, true, in place; a failure says nothing about
    // the schema, so it must not overwrite what was learned before.
    EXPECT_EQ(SettingsState::instance().isDatabaseUpToDate, true);

    // Each check starts with Loading. The failing one ends in UpdateError, not in Error, and so
    // carries the reason in its message.
    EXPECT_EQ(seen.kinds, (std::vector<Kind>{Kind::Loading, Kind::Loaded, Kind::Loading, Kind::Loaded, Kind::Loading,
                                             Kind::UpdateError}));
    EXPECT_EQ(seen.messages.back(), QStringLiteral("Error in updating database : locked"));
}

TEST_F(AppActionsCubitTest, PanelsGroupTheCatalogueAndStayWhileActionsRun)
{
    // Sets nothing but a name and the button type, which leaves the name as what tells these
    // entries apart when they are grouped.
    const auto button = [](const char *name) {
        FieldArgs args;
        args.eName = QString::fromLatin1(name);
        args.inputType = InputType::button;
        return args;
    };
    // The entries are deliberately out of panel order, so the expected result can come from
    // grouping alone. Within a panel the catalogue's order is kept: the Shop entry is fifth here
    // and second in "Business System".
    AppActionsService::setCatalogue([&] {
        return std::vector<FieldArgs>{button("CreateAllPathsForOracleEBS"), button("Make Read Only"), button("Export Config To Server"),
                                      button("Reset Config"), button("Create REST APIs For Shop"), button("CompareDatabase"),
                                      button("Export Database")};
    });
    AppActionsCubit cubit(nullptr, nullptr, Value::object(), std::nullopt,
                          schemaAnswering([] { return true; }, [] { return QStringLiteral("20"); }));
    Recorder seen(cubit);

    awaitTask(cubit.getAllData());
    awaitTask(cubit.updateDbFromJsonFile());

    EXPECT_EQ(seen.kinds, (std::vector<Kind>{Kind::Initial, Kind::Loaded, Kind::Updating, Kind::Updated}));
    // Initial has no panels yet; loading brings four, and the upgrade's two states still carry
    // them, so the screen does not go blank while an action runs.
    EXPECT_EQ(seen.panelCounts, (std::vector<size_t>{0, 4, 4, 4}));
    QStringList groups;
    std::vector<QStringList> names;
    for (const AppActionsPanel &panel : cubit.panels()) {
        groups << panel.heading.trimmed();
        names.emplace_back();
        for (const FieldArgs &field : panel.fields)
            names.back() << field.eName;
    }
    EXPECT_EQ(groups, (QStringList{"Business System", "Other Actions", "Server", "Local"}));
    EXPECT_EQ(names[0], (QStringList{"CreateAllPathsForOracleEBS", "Create REST APIs For Shop"}));
    EXPECT_EQ(names[1], (QStringList{"Make Read Only", "Export Database"}));
    EXPECT_EQ(names[3], (QStringList{"Reset Config", "CompareDatabase"}));
}

TEST_F(AppActionsCubitTest, AFailingCatalogueEndsInTheErrorState)
{
    // The exception has to be caught inside getAllData: the await returns normally and the failure
    // is visible in the state.
    AppActionsService::setCatalogue([]() -> std::vector<FieldArgs> { throw std::runtime_error("broken"); });
    AppActionsCubit cubit(nullptr, nullptr);
    Recorder seen(cubit);

    awaitTask(cubit.getAllData());

    EXPECT_EQ(seen.kinds, (std::vector<Kind>{Kind::Initial, Kind::Error}));
    // The thrown text "broken" does not appear in the message, and the Error state yields an empty
    // notice, unlike UpdateError, which has a text to show.
    EXPECT_EQ(seen.messages.back(), QStringLiteral("Error in getting form data"));
    EXPECT_TRUE(AppActionsNotices::textOf(cubit.state()).isEmpty());
}

TEST_F(AppActionsCubitTest, LaunchersFindTheHolderProvidedAboveThem)
{
    QObject page;
    // The body between page and button holds no cubit, so the lookup has to pass over it and go on
    // to the page.
    QObject body(&page);
    QObject button(&body);
    auto *cubit = new AppActionsCubit(nullptr, &page);
    EXPECT_EQ(AppActionsCubit::of(&button), cubit);
    // An object with no parent and no cubit gives a null result, which callers of of() have to
    // expect.
    QObject elsewhere;
    EXPECT_EQ(AppActionsCubit::of(&elsewhere), nullptr);
}

// Here the raw messages are compared, not the notices, so the expected texts have no surrounding
// sentence.
struct ActionCase {
    const char *name;
    AppActionsCubit::ActionWork work;
    std::vector<Kind> kinds;
    QStringList messages;
};

class GenericAction : public AppActionsCubitTest, public testing::WithParamInterface<ActionCase> {};

// An action's notices tell its real outcome: its steps while it runs, then its own text, or the
// reason it failed; a failure never reads as done.
TEST_P(GenericAction, ReportsItsStepsThenItsRealOutcome)
{
    AppActionsCubit cubit(nullptr, nullptr);
    Recorder seen(cubit);

    // The given text is emitted as the first Updating state before the work starts, and each
    // progress step adds another Updating state.
    awaitTask(cubit.runAction(QStringLiteral("Working"), GetParam().work));

    EXPECT_EQ(seen.kinds, GetParam().kinds);
    EXPECT_EQ(seen.messages, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenericAction,
    testing::Values(
        ActionCase{"done_with_steps",
                   [](GenerationProgress::Sink progress) -> QCoro::Task<QString> {
                       // A step with a total of 0 is shown by its text alone, while step 2 of 5
                       // becomes "Writing (2 of 5)".
                       progress({QStringLiteral("Reading"), 0, 0});
                       progress({QStringLiteral("Writing"), 2, 5});
                       co_return QStringLiteral("3 paths written");
                   },
                   {Kind::Updating, Kind::Updating, Kind::Updating, Kind::Updated},
                   {"Working", "Reading", "Writing (2 of 5)", "3 paths written"}},
        ActionCase{"thrown_after_a_step",
                   [](GenerationProgress::Sink progress) -> QCoro::Task<QString> {
                       // The co_return after the throw is never reached, but it makes the lambda a
                       // coroutine. Without it the error would leave the call itself, not the
                       // awaited task.
                       progress({QStringLiteral("Reading"), 0, 0});
                       throw std::runtime_error("the server answered 500");
                       co_return QString();
                   },
                   {Kind::Updating, Kind::Updating, Kind::UpdateError},
                   {"Working", "Reading", "the server answered 500"}},
        ActionCase{"no_work", {}, {Kind::Updating, Kind::UpdateError}, {"Working", "no work was given to the action"}}),
    [](const testing::TestParamInfo<ActionCase> &info) { return std::string(info.param.name); });

TEST_F(AppActionsCubitTest, ActionWorkersAreFoundByTheirLabelUntilRemoved)
{
    // Counts the runs, so the test can tell that find() returned the installed worker and not
    // merely some function.
    int runs = 0;
    FieldButtonAction worker = [&runs](QObject *, std::any) -> QCoro::Task<void> {
        ++runs;
        co_return;
    };
    // The result tells whether the label already had a worker: false here, true for the removal
    // below.
    EXPECT_FALSE(ActionWorkers::install(QStringLiteral("Reset Config"), worker));
    ASSERT_TRUE(ActionWorkers::find(QStringLiteral("Reset Config")));
    // Labels are compared with their case, so "Reset config" finds nothing.
    EXPECT_FALSE(ActionWorkers::find(QStringLiteral("Reset config")));
    awaitTask(ActionWorkers::find(QStringLiteral("Reset Config"))(nullptr, {}));
    EXPECT_EQ(runs, 1);
    // The removal is needed beyond the check itself: the worker refers to the local counter and
    // must not stay registered after this test.
    EXPECT_TRUE(ActionWorkers::install(QStringLiteral("Reset Config"), {}));
    EXPECT_FALSE(ActionWorkers::find(QStringLiteral("Reset Config")));
}

// Records the snack bars shown.
class SnackLog : public ShellNotices {
public:
    // Texts in the order shown; the test clears them between saves so that it can count one
    // message per save.
    QStringList texts;
    void showSheet(QObject *, const SheetRequest &) override {}
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { texts << text; }
};

// Save Document writes each input through the one typed writer and says "Form is successfully
// saved" only when it wrote: a page without inputs, no store and a store that cannot be written
// each say so instead.
TEST_F(AppActionsCubitTest, SavingTheFormSaysSuccessOnlyWhenItWrote)
{
    SnackLog snacks;
    // The previous notices are kept for the end of the test, because snacks is a local object and
    // the service holds a pointer to it.
    ShellNotices *previous = ShellServices::setNotices(&snacks);
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // An INI file in the temporary folder keeps the test away from the platform's own settings
    // store.
    QSettings prefs(file, QSettings::IniFormat);
    // Both keys get a value first, so their absence later proves a removal and not just that
    // nothing was written.
    prefs.setValue(QStringLiteral("Gone"), QStringLiteral("old"));
    prefs.setValue(QStringLiteral("AlsoGone"), QStringLiteral("old"));
    // One input for each way of writing: a whole number, a fraction, a switch given as "1", a text
    // whose leading zeros must survive, a blank text, and an input with neither type nor text. The
    // last two remove their keys.
    const QList<StoredSettings::TypedText> inputs{{QStringLiteral("Limit"), InputType::number, QStringLiteral("25")},
                                                  {QStringLiteral("Ratio"), InputType::number, QStringLiteral("0.5")},
                                                  {QStringLiteral("Flag"), InputType::switchField, QStringLiteral("1")},
                                                  {QStringLiteral("Title"), InputType::textField, QStringLiteral("0042")},
                                                  {QStringLiteral("Gone"), InputType::textField, QStringLiteral(" ")},
                                                  {QStringLiteral("AlsoGone"), std::nullopt, std::nullopt}};

    EXPECT_TRUE(AppActionsService::saveTheForm(nullptr, &prefs, inputs));
    EXPECT_EQ(snacks.texts, QStringList{AppActionsService::kSaved});
    QSettings reread(file, QSettings::IniFormat);
    // The conversions accept a number stored as text too, so these lines check the values and not
    // the type they were stored with.
    EXPECT_EQ(reread.value(QStringLiteral("Limit")).toInt(), 25);
    EXPECT_DOUBLE_EQ(reread.value(QStringLiteral("Ratio")).toDouble(), 0.5);
    EXPECT_TRUE(reread.value(QStringLiteral("Flag")).toBool());
    // Had the text been treated as a number, "0042" would come back as "42".
    EXPECT_EQ(reread.value(QStringLiteral("Title")).toString(), QStringLiteral("0042"));
    EXPECT_FALSE(reread.contains(QStringLiteral("Gone")));
    EXPECT_FALSE(reread.contains(QStringLiteral("AlsoGone")));

    // A store inside a "folder" that is a file cannot be written.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path needs "blocker" to be a folder, but it is a regular file, so the write fails
    // whatever rights the account running the test has.
    QSettings unwritable(dir.filePath(QStringLiteral("blocker/settings.ini")), QSettings::IniFormat);
    // Each row breaks one condition. The first keeps a working store and empties the inputs, the
    // other two keep the full inputs and spoil the store, so the message can be traced to its
    // cause.
    const struct {
        const char *name;
        QSettings *store;
        QList<StoredSettings::TypedText> inputs;
        QString said;
    } refusals[] = {{"no inputs", &prefs, {}, AppActionsService::kNothingToSave},
                    {"no store", nullptr, inputs, AppActionsService::kNotSaved},
                    {"unwritable store", &unwritable, inputs, AppActionsService::kNotSaved}};
    for (const auto &c : refusals) {
        snacks.texts.clear();
        EXPECT_FALSE(AppActionsService::saveTheForm(nullptr, c.store, c.inputs)) << c.name;
        ASSERT_EQ(snacks.texts.size(), 1) << c.name;
        // Compares just the beginning, which leaves room for a reason after the fixed text; the
        // whole text is printed if it does not match.
        EXPECT_TRUE(snacks.texts.front().startsWith(c.said)) << c.name << ": " << snacks.texts.front().toStdString();
    }
    // Has to happen before snacks goes out of scope, or the service would keep a pointer to a
    // destroyed object.
    ShellServices::setNotices(previous);
}

} // namespace

namespace {

// Generators whose re-sequencing and definition-file writer answer as a test says.
class ScriptedGenerators : public MetadataGenerators {
public:
    // Called by both scripted operations, and it may throw to make them fail. It has to be set
    // before either runs, since calling an empty function throws an error of its own.
    std::function<QString()> answer;
    QCoro::Task<QString> createRestApis(ZandoroApplication, GenerationProgress::Sink) override { co_return QString(); }
    QCoro::Task<QString> createMenuPathsWithParentPathForAll(std::optional<QString>, std::optional<EntityType>,
                                                             GenerationProgress::Sink) override
    {
        co_return QString();
    }
    QCoro::Task<QString> resequenceMenuPaths(GenerationProgress::Sink progress) override
    {
        // Reports one step before asking for the answer, so a refusal still comes after a visible
        // step. The sink is called unchecked, so the cubit has to pass a usable one.
        progress({QStringLiteral("Re-linking form fields"), 1, 2});
        const QString text = answer();
        co_return text;
    }
    QCoro::Task<QString> createDbJsonFile(GenerationProgress::Sink) override
    {
        const QString text = answer();
        co_return text;
    }
};

// The notices are the complete list of texts expected on the screen, in order.
struct ToolCase {
    const char *name;
    bool resequence; // else the definition file
    std::function<QString()> answer;
    QStringList notices;
};

class DeveloperToolOperation : public AppActionsCubitTest, public testing::WithParamInterface<ToolCase> {
protected:
    // The generators go back before the base class clears the catalogue and the global states;
    // m_generators is destroyed soon after, so it must not stay installed.
    void TearDown() override
    {
        MetadataGeneratorServices::set(m_previous);
        AppActionsCubitTest::TearDown();
    }
    ScriptedGenerators m_generators;
    // Initialising this member is what installs the generators. It has to stay declared after
    // m_generators, whose address it hands over.
    MetadataGenerators *m_previous = MetadataGeneratorServices::set(&m_generators);
};

// The two operations report in the screen's three steps with their fixed texts, and a failure
// with the operation's own prefix and the real reason.
TEST_P(DeveloperToolOperation, ReportsWithItsFixedTexts)
{
    m_generators.answer = GetParam().answer;
    AppActionsCubit cubit(nullptr, nullptr);
    Recorder seen(cubit);

    // Only the chosen operation is called; the other branch creates no task.
    awaitTask(GetParam().resequence ? cubit.updateMenuPath() : cubit.createDbFile());

    QStringList notices = seen.notices;
    // States without a text are dropped, so the comparison covers what the user can read and not
    // the number of states.
    notices.removeAll(QString());
    EXPECT_EQ(notices, GetParam().notices);
}

// The ending that the notices add to each Updating message. A step keeps its count in front of it,
// as in "Re-linking form fields (1 of 2) is in progress and it might take few minutes.".
const char *const kInProgress = " is in progress and it might take few minutes. This message will be removed after the update "
                                "process is completed";

// Re-sequencing discards the generator's answer, which the text "ignored" makes visible, while the
// file operation appends its answer, the path, to the notice. Each operation has its own failure
// prefix: "Error in updating database" and "Error in creating database file".
INSTANTIATE_TEST_SUITE_P(
    Cases, DeveloperToolOperation,
    testing::Values(
        ToolCase{"resequenced", true, [] { return QStringLiteral("ignored"); },
                 {QStringLiteral("Updating database") + kInProgress,
                  QStringLiteral("Re-linking form fields (1 of 2)") + kInProgress,
                  QStringLiteral("Action is successfully completed. \nMenu paths have been sucessfully updated")}},
        ToolCase{"resequence_refused", true, []() -> QString { throw std::runtime_error("relink refused"); },
                 {QStringLiteral("Updating database") + kInProgress,
                  QStringLiteral("Re-linking form fields (1 of 2)") + kInProgress,
                  QStringLiteral("Error in completing last action : Error in updating database : relink refused")}},
        ToolCase{"file_written", false, [] { return QStringLiteral("/dev/x/db_config.txt"); },
                 {QStringLiteral("Creating database file") + kInProgress,
                  QStringLiteral("Action is successfully completed. \nDatabase files are successfully created @ "
                                 "/dev/x/db_config.txt")}},
        ToolCase{"file_refused", false, []() -> QString { throw std::runtime_error("disk full"); },
                 {QStringLiteral("Creating database file") + kInProgress,
                  QStringLiteral("Error in completing last action : Error in creating database file : disk full")}}),
    [](const testing::TestParamInfo<ToolCase> &info) { return std::string(info.param.name); });

TEST_F(AppActionsCubitTest, WithoutGeneratorsTheOperationFailsWithItsReason)
{
    // This test uses the plain fixture, whose TearDown does not restore generators, so it keeps
    // the previous ones and puts them back itself.
    MetadataGenerators *previous = MetadataGeneratorServices::set(nullptr);
    AppActionsCubit cubit(nullptr, nullptr);
    Recorder seen(cubit);
    awaitTask(cubit.updateMenuPath());
    MetadataGeneratorServices::set(previous);
    // The missing generators are reported as a state with a reason; no exception leaves the
    // awaited task. The wording is the operation's own and differs from that of the child-path
    // action, which says they are not available in this build.
    EXPECT_EQ(seen.kinds.back(), Kind::UpdateError);
    EXPECT_EQ(seen.messages.back(), QStringLiteral("Error in updating database : the metadata generators are not installed"));
}

} // namespace
