#include "core/admin/app_action_forms.h"
#include "core/admin/app_actions_catalogue.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_notices.h"
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

using Kind = AppActionsState::Kind;

std::shared_ptr<ZandoroApplication> formApplication(const char *name, const char *code)
{
    auto app = std::make_shared<ZandoroApplication>();
    app->name = QString::fromLatin1(name);
    app->code = QString::fromLatin1(code);
    return app;
}

// One application SHOP with one path "items" of three fields.
class AppActionFormsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        GlobalStates::reset();
        AppActionForms::forgetInputs();
        SessionState::instance().allAplications =
            QList<std::shared_ptr<ZandoroApplication>>{formApplication("Shop", "SHOP"), formApplication("Crm", "CRM")};
        Value row = Value::object();
        row["path_url"] = "items";
        row["application_code"] = "SHOP";
        row["module_name"] = "m";
        row["module_api"] = "m";
        const auto saved = LocalDataRepository::saveEntity<MenuPath>(row, std::nullopt, true);
        ASSERT_TRUE(saved);
        const qint64 id = value::toQString((*saved)["id"]).toLongLong();
        m_pathId = id;
        for (const char *name : {"itemId", "orgId", "description"}) {
            MenuFormField field{QString::fromLatin1(name)};
            field.menuPathId = id;
            ASSERT_TRUE(LocalDataRepository::save(field, true));
        }
        m_cubit = new AppActionsCubit(nullptr, &m_page);
    }
    void TearDown() override
    {
        AppActionForms::forgetInputs();
        GlobalStates::reset();
        DbFixture::TearDown();
    }

    void type(const char *action, const char *input, const char *text)
    {
        AppActionForms::controller(QString::fromLatin1(action), QString::fromLatin1(input))->setText(QString::fromLatin1(text));
    }
    QStringList flagged(const char *column)
    {
        QStringList names;
        for (const Value &row : rowsOf(QStringLiteral("menu_form_field"))) {
            if (row["menu_path_id"] == m_pathId && row[column] == 1)
                names << value::toQString(row["name"]);
        }
        return names;
    }

    QObject m_page;
    AppActionsCubit *m_cubit = nullptr;
    qint64 m_pathId = 0;
};

struct FormCase {
    const char *action;
    QStringList names;
    std::vector<InputType> kinds;
};

// Each action's inputs in order (the application and the condition as choices), then its submit
// button, which asks before it runs.
TEST_F(AppActionFormsTest, EachFormActionShowsItsInputsThenItsSubmitButton)
{
    const FormCase cases[] = {
        {"MakeNotCopied",
         {"Application Code", "Path Url", "Field Name", "Select Criteria Type", "Make Not Copied"},
         {InputType::select, InputType::textField, InputType::textField, InputType::select, InputType::button}},
        {"CreateDefferedLov",
         {"Application Code", "Field Name", "Select Criteria Type", "Lov Href Path", "Select Path Code",
          "Select Path Code Field Name", "Select Path Code Field Label", "Create Deffered Lov"},
         {InputType::select, InputType::textField, InputType::select, InputType::textField, InputType::textField,
          InputType::textField, InputType::textField, InputType::button}},
    };
    for (const FormCase &c : cases) {
        const std::vector<FieldArgs> fields = AppActionForms::getAllFormFieldsForActions(QString::fromLatin1(c.action));
        QStringList names;
        std::vector<InputType> kinds;
        for (const FieldArgs &field : fields) {
            names << field.eName.trimmed();
            kinds.push_back(*field.inputType);
        }
        EXPECT_EQ(names, c.names) << c.action;
        EXPECT_EQ(kinds, c.kinds) << c.action;
        const FieldArgs &submit = fields.back();
        EXPECT_EQ(submit.isConfirmationRequired, true);
        EXPECT_EQ(submit.buttonType, ButtonType::normal);
        EXPECT_EQ(std::any_cast<QString>(submit.application), QString::fromLatin1(c.action));
    }
    const std::vector<FieldArgs> form = AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeHidden"));
    EXPECT_EQ(*form[0].selectList, (Value{{"SHOP", "Shop"}, {"CRM", "Crm"}}));
    QStringList conditions;
    for (const auto &choice : form[3].selectList->items())
        conditions << QString::fromStdString(choice.key()) + QLatin1Char('=') + value::toQString(choice.value()).trimmed();
    EXPECT_EQ(conditions, (QStringList{"SelectCriteriaType.Equal=Equal", "SelectCriteriaType.NotEqual=Not Equal",
                                       "SelectCriteriaType.StartsWith=Starts With", "SelectCriteriaType.EndsWith=Ends With",
                                       "SelectCriteriaType.Contains=Contains", "SelectCriteriaType.GreaterThan=Greater Than",
                                       "SelectCriteriaType.GreaterThanEqual=Greater Than Equal",
                                       "SelectCriteriaType.LessThan=Less Than", "SelectCriteriaType.LessThanEqual=Less Than Equal"}));

    EXPECT_TRUE(AppActionForms::getAllFormFieldsForActions(QStringLiteral("Export Config Locally")).empty());
    EXPECT_TRUE(AppActionForms::getAllFormFieldsForActions(std::nullopt).empty());
}

TEST_F(AppActionFormsTest, TheFormCannotBeBuiltWithoutTheApplicationsCodesAndNames)
{
    SessionState::instance().allAplications.reset();
    EXPECT_THROW((void)AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeHidden")), std::runtime_error);
    auto nameless = formApplication("x", "X");
    nameless->name.reset();
    SessionState::instance().allAplications = QList<std::shared_ptr<ZandoroApplication>>{nameless};
    EXPECT_THROW((void)AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeHidden")), std::runtime_error);
}

// What is typed stays with its action for the life of the process: the same controller serves
// the form each time it opens, and each action has its own.
TEST_F(AppActionFormsTest, TypedInputsStayWithTheirOwnAction)
{
    const auto first = AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeHidden"));
    first[2].textEditingController->setText(QStringLiteral("orgId"));
    first[3].textEditingController->setText(QStringLiteral("SelectCriteriaType.EndsWith"));
    const auto again = AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeHidden"));
    EXPECT_EQ(again[2].textEditingController->text(), QStringLiteral("orgId"));
    EXPECT_EQ(again[3].eValue, QStringLiteral("SelectCriteriaType.EndsWith"));
    const auto other = AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeReadOnly"));
    EXPECT_EQ(other[2].textEditingController->text(), QString());
    EXPECT_EQ(AppActionForms::valuesOf(QStringLiteral("MakeHidden")),
              (Value{{"applicationCode", ""}, {"pathUrl", ""}, {"fieldName", "orgId"}, {"selectCriteriaType", "SelectCriteriaType.EndsWith"}}));
}

// Save Document stores nothing (the screen keeps no values of its own) and says so; a new run of
// the app (no controllers yet) starts every input empty, whatever the preferences store holds.
TEST_F(AppActionFormsTest, SaveDocumentStoresNothingAndANewRunStartsEmpty)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("MakeHidden_fieldName"), QStringLiteral("orgId"));
        earlier.setValue(QStringLiteral("MakeHidden_applicationCode"), QStringLiteral("SHOP"));
    }
    SettingsState::instance().prefs = std::make_shared<QSettings>(file, QSettings::IniFormat);
    AppActionForms::forgetInputs();
    const auto fields = AppActionForms::getAllFormFieldsForActions(QStringLiteral("MakeHidden"));
    EXPECT_EQ(fields[0].eValue, QString()) << "nothing chosen";
    EXPECT_EQ(fields[2].textEditingController->text(), QString());

    type("MakeHidden", "fieldName", "itemId");
    EXPECT_FALSE(AppActionsService::saveTheForm(&m_page, SettingsState::instance().prefs.get(), {}));
    SettingsState::instance().prefs->sync();
    QSettings stored(file, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MakeHidden_fieldName")), QVariant(QStringLiteral("orgId"))) << "unchanged";
    EXPECT_EQ(stored.allKeys().size(), 2);
}

struct DispatchCase {
    const char *name;
    const char *action;
    std::vector<std::pair<const char *, const char *>> typed;
    const char *column;
    QStringList flagged;
    Kind last;
    const char *notice;  // the start of the notice
};

class Dispatch : public AppActionFormsTest, public testing::WithParamInterface<DispatchCase> {};

// The submit button runs its action with what was typed, and tells how it went; missing input is
// an error, never a run over every field.
TEST_P(Dispatch, RunsTheActionWithTheTypedInputs)
{
    const DispatchCase &c = GetParam();
    for (const auto &[input, text] : c.typed)
        type(c.action, input, text);
    std::vector<Kind> kinds;
    QStringList notices;
    QObject::connect(m_cubit, &AppActionsCubit::stateChanged, m_cubit, [&](const AppActionsState &state) {
        kinds.push_back(state.kind);
        notices << AppActionsNotices::textOf(state);
    });

    awaitTask(m_cubit->completeAppActionWithForm(QString::fromLatin1(c.action)));

    ASSERT_EQ(kinds, (std::vector<Kind>{Kind::Updating, c.last}));
    EXPECT_EQ(notices[0], QString::fromLatin1(c.action) + QStringLiteral(" is in progress and it might take few minutes. This "
                                                                        "message will be removed after the update process is completed"));
    EXPECT_TRUE(notices[1].startsWith(QString::fromUtf8(c.notice))) << notices[1].toStdString();
    EXPECT_EQ(flagged(c.column), c.flagged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    testing::Values(
        DispatchCase{"required_ends_with",
                     "MakeRequired",
                     {{"applicationCode", "SHOP"}, {"fieldName", "Id"}, {"selectCriteriaType", "SelectCriteriaType.EndsWith"}},
                     "is_required",
                     {"itemId", "orgId"},
                     Kind::Updated,
                     "Action is successfully completed. \nMakeRequired is successfully complete\n2 fields changed"},
        // An unchosen condition is Equal.
        DispatchCase{"not_copied_without_a_condition",
                     "MakeNotCopied",
                     {{"applicationCode", "SHOP"}, {"fieldName", "orgId"}},
                     "is_not_copied",
                     {"orgId"},
                     Kind::Updated,
                     "Action is successfully completed. \nMakeNotCopied is successfully complete"},
        DispatchCase{"empty_field_name_with_contains",
                     "MakeHidden",
                     {{"applicationCode", "SHOP"}, {"selectCriteriaType", "SelectCriteriaType.Contains"}},
                     "is_hidden",
                     {},
                     Kind::UpdateError,
                     "Error in completing last action : Error in getting form data : No field name is given"},
        DispatchCase{"no_application",
                     "MakeReadOnly",
                     {{"fieldName", "orgId"}},
                     "is_readonly",
                     {},
                     Kind::UpdateError,
                     "Error in completing last action : Error in getting form data : No application code is given"},
        DispatchCase{"deferred_list_of_values",
                     "CreateDefferedLov",
                     {{"applicationCode", "SHOP"},
                      {"fieldName", "org"},
                      {"selectCriteriaType", "SelectCriteriaType.StartsWith"},
                      {"lovHrefPath", "organizations"},
                      {"selectPathCode", "orgPath"},
                      {"selectPathCodeFieldName", "OrganizationCode"}},
                     "is_readonly",
                     {"orgId"},
                     Kind::Updated,
                     "Action is successfully completed. \nCreateDefferedLov is successfully complete"},
        DispatchCase{"deferred_list_of_values_without_select_path",
                     "CreateDefferedLov",
                     {{"applicationCode", "SHOP"}, {"fieldName", "orgId"}, {"selectPathCodeFieldName", "OrganizationCode"}},
                     "is_readonly",
                     {},
                     Kind::UpdateError,
                     "Error in completing last action : Error in getting form data : No select path code is given"}),
    [](const testing::TestParamInfo<DispatchCase> &info) { return std::string(info.param.name); });

TEST_F(AppActionFormsTest, AKeyThatIsNoTextEndsInTheErrorState)
{
    std::vector<Kind> kinds;
    QObject::connect(m_cubit, &AppActionsCubit::stateChanged, m_cubit,
                     [&](const AppActionsState &state) { kinds.push_back(state.kind); });
    awaitTask(m_cubit->completeAppActionWithForm(42));
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Updating, Kind::Error}));
}

// On the standard schema report_header has no column AppInstance: the statement fails, and the
// action says so instead of answering that it ran.
TEST_F(AppActionFormsTest, TheQueryTableStatementReportsItsRealOutcome)
{
    QString failure;
    EXPECT_FALSE(AppActionsService::updateTableDefinitionSQL(&failure));
    EXPECT_FALSE(failure.isEmpty());
    std::vector<Kind> kinds;
    QObject::connect(m_cubit, &AppActionsCubit::stateChanged, m_cubit,
                     [&](const AppActionsState &state) { kinds.push_back(state.kind); });
    QObject button(&m_page);
    awaitTask(AppActionsCatalogue::updateTableDefinition(&button, {}));
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Updating, Kind::UpdateError}));
}

} // namespace
