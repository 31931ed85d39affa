/*
 * Checks the action catalogue from its listing to its effects: which entries build() gives for the
 * installed applications, how they are grouped and flagged, and what pressing one does. A press
 * calls the entry's launcher with a button, the launcher reaches the cubit held by the page above
 * that button, and a recorder turns the cubit's states into the notice texts that the tests
 * compare. Generators, dialogs and workers are shared by the whole process, so the fixture swaps
 * in its own and undoes that after the test. Applications have to be set before build(), while
 * workers are looked up at the press.
 */
#include "core/admin/action_workers.h"
#include "core/admin/app_action_forms.h"
#include "core/admin/app_actions_catalogue.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_notices.h"
#include "core/admin/config_transfer.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/session_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Kind = AppActionsState::Kind;

// Builds an application with just the fields the catalogue reads here. A null dbType leaves that
// field untouched, so "Unset Db" differs from "No Db" and "Null Db", whose fields hold the texts
// "{}" and "Null".
std::shared_ptr<ZandoroApplication> catalogueApplication(const char *name, const char *code, const char *dbType,
                                                const char *type = "oracleCloudSimilar")
{
    auto app = std::make_shared<ZandoroApplication>();
    app->name = QString::fromLatin1(name);
    app->code = QString::fromLatin1(code);
    if (dbType)
        app->dbType = QString::fromLatin1(dbType);
    app->type = QString::fromLatin1(type);
    return app;
}

// Generators that record what they were asked and answer (or fail) as told.
struct RecordingGenerators : MetadataGenerators {
    // One line per generator call in call order, such as "rest SHOP", so a test can compare both
    // the calls and their arguments.
    QStringList calls;
    // When set, createRestApis and the child-path generator throw it as their error; the other two
    // generators ignore it.
    std::optional<QString> failure;

    // Logs the call before it can fail, so a failing case still proves that the generator was
    // reached. The error is thrown inside the coroutine and therefore reaches the caller when the
    // task is awaited.
    QCoro::Task<QString> createRestApis(ZandoroApplication app, GenerationProgress::Sink progress) override
    {
        calls << QStringLiteral("rest ") + app.code.value_or(QString());
        // An empty sink is allowed, because calling an empty function object would throw.
        if (progress)
            progress({QStringLiteral("Reading descriptors"), 1, 2});
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return QStringLiteral("4 menu paths and 9 form fields created for ") + app.name.value_or(QString());
    }
    QCoro::Task<QString> createMenuPathsWithParentPathForAll(std::optional<QString> code, std::optional<EntityType> kind,
                                                             GenerationProgress::Sink) override
    {
        // A missing code or kind is logged as "-": application ODD with an unknown type gives
        // "children ODD -", and the Oracle EBS entry, which passes neither, gives "children - -".
        calls << QStringLiteral("children %1 %2").arg(code.value_or(QStringLiteral("-")), kind ? toValue(*kind) : QStringLiteral("-"));
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return QStringLiteral("2 child paths created");
    }
    QCoro::Task<QString> resequenceMenuPaths(GenerationProgress::Sink) override
    {
        calls << QStringLiteral("resequence");
        co_return QString();
    }
    QCoro::Task<QString> createDbJsonFile(GenerationProgress::Sink) override
    {
        calls << QStringLiteral("db file");
        co_return QString();
    }
};

// Keeps kind, message and notice of each emitted state at the same index in three lists. The
// connection captures this object but ends with the cubit, so no state may be emitted once the
// recorder has gone out of scope.
struct CatalogueRecorder {
    explicit CatalogueRecorder(AppActionsCubit &cubit)
    {
        QObject::connect(&cubit, &AppActionsCubit::stateChanged, &cubit, [this](const AppActionsState &state) {
            kinds.push_back(state.kind);
            messages.push_back(state.message);
            notices.push_back(AppActionsNotices::textOf(state));
        });
    }
    std::vector<Kind> kinds;
    QStringList messages;
    QStringList notices;
};

// Gives each test a page with a button and a cubit, plus replaceable generators and dialogs. SetUp
// keeps the pointers it replaced, and TearDown has to put them back because the replacements are
// members that die with the fixture.
class AppActionsCatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        m_previous = MetadataGeneratorServices::set(&m_generators);
        m_previousDialogs = DialogServices::setDialogs(&m_dialogs);
        // The cubit is placed on the page, not on the button, so a launcher given m_button has to
        // look upwards to find it.
        m_cubit = new AppActionsCubit(nullptr, &m_page);
    }
    void TearDown() override
    {
        // Installing an empty function removes a label's worker. Without this, a worker left by
        // one test would run in the next, and the "not available" case would depend on test order.
        for (const AppActionsCatalogue::FixedEntry &entry : AppActionsCatalogue::fixedEntries())
            ActionWorkers::install(entry.label, {});
        MetadataGeneratorServices::set(m_previous);
        DialogServices::setDialogs(m_previousDialogs);
        GlobalStates::reset();
    }

    // An absent list means that the applications are not loaded, which is kept apart from a loaded
    // but empty list.
    void setApplications(std::optional<QList<std::shared_ptr<ZandoroApplication>>> applications)
    {
        SessionState::instance().allAplications = std::move(applications);
    }
    // Returns a reference into the given vector, so the vector has to outlive its use. Names are
    // compared exactly, trailing blanks included, and a missing name throws because there is no
    // entry to refer to.
    const FieldArgs &entry(const std::vector<FieldArgs> &fields, const QString &name)
    {
        for (const FieldArgs &field : fields) {
            if (field.eName == name)
                return field;
        }
        throw std::runtime_error("no entry " + name.toStdString());
    }
    // Presses an entry's launcher the way its button does: with the entry's argument.
    void press(const FieldArgs &field)
    {
        // The argument is copied first, so the entry keeps its own and can be pressed again.
        std::any argument = field.application;
        awaitTask(field.buttonFunction(&m_button, std::move(argument)));
    }

    RecordingGenerators m_generators;
    MetadataGenerators *m_previous = nullptr;
    ScriptedDialogs m_dialogs;
    DialogService *m_previousDialogs = nullptr;
    QObject m_page;
    // Has to stay declared after m_page. Members are destroyed in reverse order, so the button
    // leaves its parent before the page deletes its children; the other way round the page would
    // delete a member object.
    QObject m_button{&m_page};
    AppActionsCubit *m_cubit = nullptr;
};

// The trailing blanks and the spelling belong to the entry names. These lists also fix the order,
// since the grouping test compares them as sequences.
const QStringList kFormActionEntries{"Create Deffered Lov ", "Make Read Only ", "Make Hidden ", "Make Required ",
                                     "Make Required In Search ", "Make Not Posted ", "Make Not Copied ", "Make In Transient "};
const QStringList kOtherFixed{"Export Database", "createAudio", "ParseXML", "CreateDbJsonFile", "UpdateDataBase",
                              "ReSequence Menu Path", "Create REST Files", "Create Ebs Menus"};
const QStringList kServer{"Export Config To Server", "Import Config From Server", "Start Local Server"};
const QStringList kLocal{"Export Config Locally", "Export Config To One File", "Import Config From Local Device", "Reset Config",
                         "Delete All Configs", "Delete All Personalization", "Update Query Table", "Create New Entity",
                         "REST Doc Import", "CompareDatabase"};

// The applications come from a function, so they are built inside the running test and not while
// the cases are registered.
struct CatalogueCase {
    const char *name;
    std::function<std::optional<QList<std::shared_ptr<ZandoroApplication>>>()> applications;
    QStringList businessSystem;
};

class CatalogueForApplications : public AppActionsCatalogueTest, public testing::WithParamInterface<CatalogueCase> {};

// The panels and their entries in order, whatever applications are installed: only applications
// with a database type and a code other than the local one get generation entries.
TEST_P(CatalogueForApplications, GroupsEveryEntryInOrder)
{
    setApplications(GetParam().applications());
    const std::vector<AppActionsPanel> panels = AppActionsService::panelsOf(AppActionsCatalogue::build());
    QStringList headings;
    std::vector<QStringList> names;
    for (const AppActionsPanel &panel : panels) {
        // Headings are compared without surrounding blanks, entry names exactly as they are.
        headings << panel.heading.trimmed();
        names.emplace_back();
        for (const FieldArgs &field : panel.fields)
            names.back() << field.eName;
    }
    // Has to be an ASSERT: the lines below index four panels and would read past the end if there
    // were fewer.
    ASSERT_EQ(headings, (QStringList{"Business System", "Other Actions", "Server", "Local"}));
    EXPECT_EQ(names[0], GetParam().businessSystem);
    EXPECT_EQ(names[1], kFormActionEntries + kOtherFixed);
    EXPECT_EQ(names[2], kServer);
    EXPECT_EQ(names[3], kLocal);
}

// An empty list and an absent one both give the Oracle EBS entry alone. The case names become part
// of the test names, so they have to be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueForApplications,
    testing::Values(
        CatalogueCase{"none", [] { return std::optional(QList<std::shared_ptr<ZandoroApplication>>{}); },
                      {"CreateAllPathsForOracleEBS"}},
        CatalogueCase{"one_among_skipped",
                      [] {
                          // Four of the five are skipped: one for its code LOCAL, two because "{}"
                          // and "Null" count as no database type, one because the type is unset.
                          // Shop alone adds its two entries.
                          return std::optional(QList<std::shared_ptr<ZandoroApplication>>{
                              catalogueApplication("Local Tables", "LOCAL", "sqlite"), catalogueApplication("No Db", "NODB", "{}"),
                              catalogueApplication("Null Db", "NULLDB", "Null"), catalogueApplication("Unset Db", "UNSET", nullptr),
                              catalogueApplication("Shop", "SHOP", "mysql")});
                      },
                      {"CreateAllPathsForOracleEBS", "Create REST APIs For Shop", "Create All Paths For Shop"}},
        CatalogueCase{"two",
                      [] {
                          // Entries are ordered by action first and by application second: both
                          // REST entries come before both path entries.
                          return std::optional(QList<std::shared_ptr<ZandoroApplication>>{
                              catalogueApplication("Shop", "SHOP", "mysql"), catalogueApplication("Crm", "CRM", "postgres")});
                      },
                      {"CreateAllPathsForOracleEBS", "Create REST APIs For Shop", "Create REST APIs For Crm",
                       "Create All Paths For Shop", "Create All Paths For Crm"}},
        CatalogueCase{"not_loaded", [] { return std::optional<QList<std::shared_ptr<ZandoroApplication>>>(); },
                      {"CreateAllPathsForOracleEBS"}}),
    [](const testing::TestParamInfo<CatalogueCase> &info) { return std::string(info.param.name); });

// Which entries can be pressed and which ask first: every entry but the form actions asks; the
// fixed entries are enabled as listed, whatever workers are installed (the read-only ones reset,
// delete or rewrite data); the local server only where the platform can start it.
TEST_F(AppActionsCatalogueTest, EnabledAndConfirmationFlagsFollowTheListWhateverWorkersAreInstalled)
{
    setApplications(QList<std::shared_ptr<ZandoroApplication>>{catalogueApplication("Shop", "SHOP", "mysql")});
    QStringList enabledFixed{"Export Config Locally", "Export Config To One File", "Import Config From Server",
                             "Import Config From Local Device"};
    // The expectation asks the same platform question as the catalogue, so the test holds whether
    // or not the server can be started.
    if (ConfigTransfer::canStartLocalServer())
        enabledFixed << "Start Local Server";
    // With a worker behind each fixed label, an entry that is still read-only shows that the flag
    // does not come from the worker registry.
    for (const QString &label : kOtherFixed + kServer + kLocal)
        ActionWorkers::install(label, [](QObject *, std::any) -> QCoro::Task<void> { co_return; });
    const std::vector<FieldArgs> fields = AppActionsCatalogue::build();
    // One Oracle EBS entry, 8 form actions, 2 entries for Shop and 21 fixed ones (8 other, 3
    // server, 10 local) make 32.
    ASSERT_EQ(fields.size(), 1u + 8u + 2u + 21u);
    EXPECT_EQ(fields[0].eLabel, QStringLiteral("Create All Paths For Oracle EBS"));
    for (const FieldArgs &field : fields) {
        const bool formAction = kFormActionEntries.contains(field.eName);
        const bool fixed = kOtherFixed.contains(field.eName) || kServer.contains(field.eName) || kLocal.contains(field.eName);
        EXPECT_EQ(field.isConfirmationRequired, !formAction) << field.eName.toStdString();
        // "Reset Config" is fixed and not in the enabled list, so it is read-only. "Create REST
        // APIs For Shop" is not fixed, so it stays enabled although it asks first.
        EXPECT_EQ(field.isReadonly, fixed && !enabledFixed.contains(field.eName)) << field.eName.toStdString();
        EXPECT_EQ(field.buttonType, ButtonType::href);
        EXPECT_TRUE(field.buttonFunction) << field.eName.toStdString();
    }
}

// A fixed entry runs the worker installed for its label, with the button as context; without one
// it says the action is not available, and never that it succeeded.
TEST_F(AppActionsCatalogueTest, FixedEntriesRunTheirInstalledWorkerOrSayItIsNotAvailable)
{
    CatalogueRecorder seen(*m_cubit);
    const std::vector<FieldArgs> fields = AppActionsCatalogue::build();
    press(entry(fields, QStringLiteral("Export Config To Server")));
    ASSERT_EQ(seen.kinds, (std::vector<Kind>{Kind::Updating, Kind::UpdateError}));
    EXPECT_EQ(seen.notices.back(),
              QStringLiteral("Error in completing last action : Export Config To Server is not available in this version"));

    QObject *ranWith = nullptr;
    // The worker is installed after build(), so the second press of the same entry succeeds only
    // if the launcher looks the worker up when pressed.
    ActionWorkers::install(QStringLiteral("Export Config To Server"), [&ranWith](QObject *context, std::any) -> QCoro::Task<void> {
        ranWith = context;
        co_return;
    });
    press(entry(fields, QStringLiteral("Export Config To Server")));
    EXPECT_EQ(ranWith, &m_button);
    // Still the two states of the first press: the launcher emits none of its own once a worker
    // takes over.
    EXPECT_EQ(seen.kinds.size(), 2u) << "the worker reports for itself";
}

// The entry is named by its eName; calls, last and notice are what the generators logged, the
// final state and its text.
struct GeneratorCase {
    const char *name;
    const char *entry;
    std::optional<QString> failure;
    QStringList calls;
    Kind last;
    QString notice;
};

class GenerationEntry : public AppActionsCatalogueTest, public testing::WithParamInterface<GeneratorCase> {};

// The generation entries hand their application to the generators and report the real outcome:
// a generator that fails ends in the error state with its text.
TEST_P(GenerationEntry, RunsTheGeneratorAndReportsItsOutcome)
{
    const GeneratorCase &c = GetParam();
    // Shop has a type that maps to a kind and Odd one that does not, which covers both forms of
    // the child-path call.
    setApplications(QList<std::shared_ptr<ZandoroApplication>>{catalogueApplication("Shop", "SHOP", "mysql", "sapHana"),
                                                               catalogueApplication("Odd", "ODD", "mysql", "noSuchKind")});
    m_generators.failure = c.failure;
    CatalogueRecorder seen(*m_cubit);

    // The temporary catalogue lives until the end of this statement, so the reference from entry()
    // stays valid during the press.
    press(entry(AppActionsCatalogue::build(), QString::fromLatin1(c.entry)));

    EXPECT_EQ(m_generators.calls, c.calls);
    ASSERT_FALSE(seen.kinds.empty());
    // Just the first and last states are checked, because progress adds Updating states in
    // between: createRestApis reports one step, the child-path generator none.
    EXPECT_EQ(seen.kinds.front(), Kind::Updating);
    EXPECT_EQ(seen.kinds.back(), c.last);
    EXPECT_EQ(seen.notices.back(), c.notice);
}

// On success the generator's own text follows the fixed sentence on a new line. On failure its
// error text follows the two prefixes, and the expected call shows that the generator had been
// started.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationEntry,
    testing::Values(
        GeneratorCase{"rest_apis", "Create REST APIs For Shop", std::nullopt, {"rest SHOP"}, Kind::Updated,
                      "Action is successfully completed. \nREST APIs are successfully created for  Shop\n"
                      "4 menu paths and 9 form fields created for Shop"},
        GeneratorCase{"rest_apis_failing", "Create REST APIs For Shop", QStringLiteral("No instance of Shop is configured"),
                      {"rest SHOP"}, Kind::UpdateError,
                      "Error in completing last action : Error in getting form data : No instance of Shop is configured"},
        GeneratorCase{"child_paths_of_an_application", "Create All Paths For Shop", std::nullopt, {"children SHOP sapHana"},
                      Kind::Updated,
                      "Action is successfully completed. \nChild menu paths are successfully created for Oracle EBS\n"
                      "2 child paths created"},
        // A type that names no kind leaves the kind out: the generators fall back to Oracle EBS.
        GeneratorCase{"child_paths_of_an_unknown_kind", "Create All Paths For Odd", std::nullopt, {"children ODD -"},
                      Kind::Updated,
                      "Action is successfully completed. \nChild menu paths are successfully created for Oracle EBS\n"
                      "2 child paths created"},
        GeneratorCase{"child_paths_of_oracle_ebs_failing", "CreateAllPathsForOracleEBS",
                      QStringLiteral("OracleEBS has no menu paths"), {"children - -"}, Kind::UpdateError,
                      "Error in completing last action : Error in getting form data : OracleEBS has no menu paths"}),
    [](const testing::TestParamInfo<GeneratorCase> &info) { return std::string(info.param.name); });

TEST_F(AppActionsCatalogueTest, GenerationWithoutGeneratorsOrWithoutAnApplicationIsAnError)
{
    CatalogueRecorder seen(*m_cubit);
    // An argument of the wrong type ends in Error, whereas missing generators end in UpdateError.
    awaitTask(m_cubit->createRestApis(QStringLiteral("not an application")));
    EXPECT_EQ(seen.kinds, (std::vector<Kind>{Kind::Updating, Kind::Error}));
    EXPECT_EQ(seen.messages.back(), QStringLiteral("\nFailed to create REST APIs"));

    // Needs no restoring here, since TearDown puts back the generators that were there before the
    // fixture.
    MetadataGeneratorServices::set(nullptr);
    awaitTask(m_cubit->createMenuPathsWithParentPathForAll());
    EXPECT_EQ(seen.kinds.back(), Kind::UpdateError);
    EXPECT_EQ(seen.messages.back(), QStringLiteral("Error in getting form data : The metadata generators are not available in this build"));
}

// The form-action entries open the screen for their action, without asking first.
TEST_F(AppActionsCatalogueTest, FormActionEntriesCarryTheirActionKey)
{
    const std::vector<FieldArgs> fields = AppActionsCatalogue::build();
    QStringList keys;
    // The cast throws if an entry carries anything but a QString. Each key is the entry name
    // without its blanks: "Make Required In Search " gives "MakeRequiredInSearch".
    for (const QString &name : kFormActionEntries)
        keys << std::any_cast<QString>(entry(fields, name).application);
    EXPECT_EQ(keys, (QStringList{"CreateDefferedLov", "MakeReadOnly", "MakeHidden", "MakeRequired", "MakeRequiredInSearch",
                                 "MakeNotPosted", "MakeNotCopied", "MakeInTransient"}));
}

} // namespace
