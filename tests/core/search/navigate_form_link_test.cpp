#include "core/loader/backend_fixture.h"

#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_screen_actions.h"
#include "core/session/session_state.h"
#include "core/shell/screen_state.h"

#include "search_fakes.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class FormLinks : public BackendFixture {
protected:
    FormLinks() { m_previousDialogs = DialogServices::setDialogs(&dialogs); }
    ~FormLinks() override { DialogServices::setDialogs(m_previousDialogs); }

    std::shared_ptr<EntityDefinition> definitionOf(EntityType kind, const QString &path)
    {
        auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("fscmRestApi"), kind);
        definition->entityName = QStringLiteral("Purchase Orders");
        return definition;
    }
    std::shared_ptr<AppInstance> signIn(EntityType kind)
    {
        auto instance = instanceOf(kind);
        SessionState::instance().activeSessions.append(instance);
        SessionState::instance().activeSessionsMap[kind] = ActiveSession{QStringLiteral("ann"), QStringLiteral("pw"), instance};
        return instance;
    }
    // Lets the controller run the event it was given.
    static void settle() { QTest::qWait(20); }

    QObject context;
    InstalledSearchFakes fakes;
    ScriptedDialogs dialogs;

private:
    DialogService *m_previousDialogs = nullptr;
};

TEST_F(FormLinks, CreateOpensANewRecordAndEveryOtherModeFetches)
{
    struct Case {
        std::optional<FormViewMode> mode;
        const char *event;
    };
    for (const Case &c : {Case{FormViewMode::create, "CreateFormHeaderEvent"}, Case{std::nullopt, "FetchFormHeaderEvent"},
                          Case{FormViewMode::readOnly, "FetchFormHeaderEvent"},
                          Case{FormViewMode::noFormReadOnly, "FetchFormHeaderEvent"}}) {
        NavigateFormLink link;
        link.pathUrl = QStringLiteral("purchaseOrders");
        link.entityDefinition = definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders"));
        link.context = &context;
        link.data = std::make_shared<Value>(Value{{"PoNumber", "1"}});
        link.formViewMode = c.mode;
        const auto bloc = link.navigate();
        ASSERT_TRUE(bloc);
        settle();
        const auto &service = fakes.services.made.back();
        EXPECT_EQ(service->events, QStringList{QString::fromLatin1(c.event)});
        EXPECT_EQ(service->params.entityPath, QStringLiteral("purchaseOrders"));
        const auto header = bloc->document();
        EXPECT_EQ(header->formData, link.data) << "the opener's map itself";
        EXPECT_EQ(header->name, QStringLiteral("Purchase Orders"));
        EXPECT_EQ(header->formViewMode, std::nullopt);
        EXPECT_EQ(fakes.screens.forms.back().bloc, bloc);
        EXPECT_FALSE(fakes.screens.forms.back().formScreenFlag);
    }
    EXPECT_EQ(fakes.screens.forms.size(), 4u);
}

TEST_F(FormLinks, AnAbsentPathIsResolvedFromTheSessionWithEachPlaceholderFromItsOwnKey)
{
    const auto instance = signIn(EntityType::oracleCloudSimilar);
    SessionState::instance().userDetailsFormServer[instance->instanceCode] = Value{{"userId", "U7"}, {"id", "42"}};
    SessionState::instance().zandoroDisableClientSecurity = true;
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("null");
    link.entityDefinition = definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("QvSecUser/{{id}}/{{userId}}"));
    link.context = &context;
    ASSERT_TRUE(link.navigate());
    ASSERT_TRUE(link.pathUrl);
    EXPECT_TRUE(link.pathUrl->endsWith(QStringLiteral("QvSecUser/42/U7"))) << link.pathUrl->toStdString();
}

TEST_F(FormLinks, WithoutAnAddressNothingOpens)
{
    struct Case {
        const char *why;
        std::optional<QString> path;
        QString entityPath;
    };
    for (const Case &c : {Case{"no session of the kind", std::nullopt, QStringLiteral("purchaseOrders")},
                          Case{"user path without placeholder", QStringLiteral("null"), QStringLiteral("QvSecUser")},
                          Case{"empty address", QString(), QStringLiteral("purchaseOrders")}}) {
        NavigateFormLink link;
        link.pathUrl = c.path;
        link.entityDefinition = definitionOf(EntityType::msDynamics, c.entityPath);
        link.context = &context;
        EXPECT_FALSE(link.navigate()) << c.why;
    }
    EXPECT_EQ(fakes.notices.sheets, QStringList(3, kInvalidPathMessage));
    EXPECT_TRUE(fakes.screens.forms.empty());
    EXPECT_TRUE(fakes.services.made.empty());
}

TEST_F(FormLinks, ARefusedAccessOpensNothing)
{
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("http://h/salesOrders/1");
    link.entityDefinition = definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("salesOrders/{{id}}"));
    link.context = &context;
    EXPECT_FALSE(link.navigate());
    ASSERT_EQ(fakes.notices.sheets.size(), 1);
    EXPECT_TRUE(fakes.notices.sheets.front().startsWith(QStringLiteral("You don't have access to ")));
    EXPECT_TRUE(fakes.notices.sheets.front().endsWith(
        QStringLiteral(" entity. Contact your admin to get the required access. ")));
    EXPECT_TRUE(fakes.services.made.empty());
    EXPECT_TRUE(fakes.screens.forms.empty());

    // Listed in the role access of the login: the path name before "/" counts.
    SessionState::instance().roleAccessForOracleCloudSimilar = Value{{"salesOrders", Value::object()}};
    EXPECT_TRUE(link.navigate());
    // Other kinds are never checked.
    SessionState::instance().roleAccessForOracleCloudSimilar = Value::object();
    link.entityDefinition = definitionOf(EntityType::oracleCloud, QStringLiteral("salesOrders"));
    EXPECT_TRUE(link.navigate());
    EXPECT_EQ(fakes.screens.forms.size(), 2u);
}

TEST_F(FormLinks, TheNewRecordActionChecksAccessToo)
{
    auto form = FormHeader::noParams();
    SearchScreenActions actions(true, definitionOf(EntityType::oracleCloudSimilar, QStringLiteral("salesOrders")), form,
                                FormHeader::noParams(), &context, [] { return true; }, std::make_shared<MenuPath>(), nullptr);
    EXPECT_FALSE(awaitTask(actions.completeNewRecordAction()));
    EXPECT_TRUE(fakes.screens.forms.empty());
    EXPECT_EQ(fakes.notices.sheets.size(), 1);
}

TEST_F(FormLinks, ANewRecordStartsFromACopyOfTheSearchValues)
{
    auto form = FormHeader::noParams();
    form->formData = std::make_shared<Value>(Value{{"Supplier", "ACME"}});
    auto menu = std::make_shared<MenuPath>();
    SearchScreenActions actions(true, definitionOf(EntityType::oracleCloud, QStringLiteral("purchaseOrders")), form,
                                FormHeader::noParams(), &context, [] { return true; }, menu, nullptr);
    EXPECT_TRUE(awaitTask(actions.completeNewRecordAction()));
    settle();
    ASSERT_EQ(fakes.screens.forms.size(), 1u);
    EXPECT_TRUE(fakes.screens.forms.front().isCloud);
    const auto &service = fakes.services.made.front();
    EXPECT_EQ(service->events, QStringList{QStringLiteral("CreateFormHeaderEvent")});
    const auto header = fakes.screens.forms.front().bloc->document();
    EXPECT_EQ(header->formViewMode, FormViewMode::create);
    EXPECT_EQ(header->searchResultDisplayType, SearchResultDisplayType::TABLE);
    EXPECT_EQ(header->menuPath, menu);
    EXPECT_TRUE(service->session()->isNewForm) << "the new form's own session says it holds a new record";
    (*header->formData)["Supplier"] = "OTHER";
    EXPECT_EQ((*form->formData)["Supplier"], "ACME") << "the new form's edits never reach the search form";
    EXPECT_NE(header->entityDefinition, form->entityDefinition);
}

TEST_F(FormLinks, APopupIsTitledByTheDocumentOrForm)
{
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("items");
    link.entityDefinition = definitionOf(EntityType::oracleCloud, QStringLiteral("items"));
    link.entityDefinition->entityName.reset();
    link.context = &context;
    awaitTask(link.showInPopup());
    ASSERT_EQ(dialogs.operations(), QStringList{QStringLiteral("showForm")});
    EXPECT_EQ(dialogs.calls.front().title, QStringLiteral("Form"));
}

TEST_F(FormLinks, ADefinitionIsRequired)
{
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("items");
    EXPECT_THROW(link.navigate(), std::invalid_argument);
    EXPECT_TRUE(fakes.services.made.empty());
}

} // namespace
