/*
 * Drives the cubit behind one form tab and checks the states it emits while it loads, refreshes
 * and reports errors. A fake body factory and a fake child loader take the place of the real ones
 * and record what they were asked for, while the fixture lists the name of each emitted state. A
 * load goes from Loading to the child read, if the tab needs one, then to building the body, and
 * ends in Loaded or Error. GlobalStates, ScreenState, CacheState and DeviceDetails are shared by
 * the whole process, so the tests set the parts they depend on.
 */
#include "core/document/form_header.h"
#include "core/form/show_form_cubit.h"
#include "core/metadata/menu_path.h"
#include "core/shell/device_details.h"
#include "core/metadata/cache_state.h"
#include "core/shell/screen_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Bodies are plain QObjects owned by the factory; a margin wraps one in a new object.
class FakeBodies : public TabBodyFactory {
public:
    QObject *buildWidget(const TabBodyRequest &request) override
    {
        requests.push_back(request);
        auto *body = new QObject(&owner);
        body->setObjectName(QStringLiteral("body"));
        return body;
    }
    QObject *withMargin(QObject *body, double margin) override
    {
        margins.push_back(margin);
        auto *wrapper = new QObject(&owner);
        // The body moves from the factory's owner to the wrapper, so deleting the wrapper deletes
        // the body with it.
        body->setParent(wrapper);
        return wrapper;
    }
    // Parent of the bodies and wrappers, which are therefore destroyed with the fake unless they
    // were deleted earlier.
    QObject owner;
    std::vector<TabBodyRequest> requests;
    std::vector<double> margins;
};

class FakeChildTabs : public ChildTabLoader {
public:
    QCoro::Task<std::shared_ptr<FormHeader>> getDataForOthersTab(std::shared_ptr<AppInstance>,
                                                                std::shared_ptr<FormHeader>, FormViewMode,
                                                                FormTabTitle tab) override
    {
        // Noted before the possible throw, so a failing read counts as asked too.
        asked.append(tab.title);
        // This is a coroutine, so the exception is kept in the task and reaches the caller when it
        // awaits the result.
        if (fails)
            throw std::runtime_error("child read failed");
        std::shared_ptr<FormHeader> answer = child; // co_return of a member would move it out
        co_return answer;
    }
    QStringList asked;
    bool fails = false;
    std::shared_ptr<FormHeader> child;
};

class ShowFormCubitTest : public testing::Test {
protected:
    // Reset before and after each test, so that neither an earlier test nor this one leaks shared
    // state into the next.
    ShowFormCubitTest() { GlobalStates::reset(); }
    ~ShowFormCubitTest() override { GlobalStates::reset(); }

    std::unique_ptr<ShowFormCubit> cubit(const QString &tabTitle, std::optional<FormViewMode> mode = FormViewMode::update,
                                         bool withMenuPath = true)
    {
        ShowFormCubit::Setup setup;
        setup.formHeader = document;
        setup.formTabTitle = FormTabTitle{tabTitle, tabTitle, FormTabType::child};
        if (withMenuPath)
            setup.menuPath = std::make_shared<MenuPath>();
        setup.formViewMode = mode;
        auto made = std::make_unique<ShowFormCubit>(std::move(setup), bodies, childTabs);
        // Connected after construction, so the list holds only later changes and not the state the
        // cubit starts in.
        QObject::connect(made.get(), &ShowFormCubit::stateChanged,
                         [this](const ShowFormState &s) { states << stateName(s); });
        return made;
    }

    std::shared_ptr<FormHeader> document = [] {
        auto d = FormHeader::withData(std::make_shared<Value>(Value{{"OrderNumber", "PO-1"}}));
        d->name = QStringLiteral("Purchase Order");
        d->entityPath = QStringLiteral("purchaseOrders");
        // Starts as true so that a test can see the flag being cleared when the body is built.
        d->isDataReloaded = true;
        return d;
    }();
    FakeBodies bodies;
    FakeChildTabs childTabs;
    QStringList states;
};

TEST_F(ShowFormCubitTest, TheDocumentsOwnTabNeverLoadsChildData)
{
    // The own tab is known by the title Basics in either case shown, by the document's name or by
    // an empty title.
    for (const QString &title : {QStringLiteral("Basics"), QStringLiteral("BASICS"), QStringLiteral("Purchase Order"),
                                 QString()}) {
        SCOPED_TRACE(title.toStdString());
        states.clear();
        auto tab = cubit(title);
        awaitTask(tab->loadForm(false));
        EXPECT_EQ(states, (QStringList{"ShowFormLoading", "ShowFormLoaded"}));
        EXPECT_EQ(tab->formHeader(), document);
    }
    EXPECT_TRUE(childTabs.asked.isEmpty());
    EXPECT_FALSE(document->isDataReloaded) << "marked as shown once its body is built";
}

TEST_F(ShowFormCubitTest, TheLoadedStateCarriesTheBuiltBody)
{
    auto tab = cubit(QStringLiteral("Basics"));
    awaitTask(tab->loadForm(false));
    ASSERT_TRUE(tab->formView());
    // The state and the accessor must name the same object, as users of the cubit may take the
    // body from either.
    EXPECT_EQ(std::get<ShowFormLoaded>(tab->state()).formView.data(), tab->formView());
}

TEST_F(ShowFormCubitTest, AChildTabGetsItsDocumentBoundToACopyOfTheParent)
{
    childTabs.child = FormHeader::path(QStringLiteral("lines"));
    // The parent has to hold a child form here, or the check below for a copy without child forms
    // would prove nothing.
    document->childForms->insert(QStringLiteral("lines"), childTabs.child);
    auto tab = cubit(QStringLiteral("lines"));
    awaitTask(tab->loadForm(true));
    EXPECT_EQ(states, (QStringList{"ShowFormLoading", "ShowFormLoaded"}));
    EXPECT_EQ(tab->formHeader(), childTabs.child);
    // The child refers to a copy of its parent. If that copy kept the child forms, it would hold
    // the child that holds it, and shared pointers in such a cycle are never released.
    const auto &copy = childTabs.child->parentFormCopy;
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy->formData, *document->formData);
    EXPECT_TRUE(copy->childForms && copy->childForms->empty()) << "the copy carries no child forms";
    EXPECT_FALSE(document->childForms->empty()) << "the parent keeps its own";
    // Loading a child tab also registers the child as an open form under its path.
    EXPECT_EQ(CacheState::instance().allActiveOpenForms.value(QStringLiteral("lines")), childTabs.child);
    EXPECT_EQ(bodies.requests.back().formHeader, childTabs.child);

    // A child that already has a parent copy with values keeps it.
    const auto own = FormHeader::withData(std::make_shared<Value>(Value{{"kept", true}}));
    childTabs.child = FormHeader::path(QStringLiteral("lines"));
    childTabs.child->parentFormCopy = own;
    auto again = cubit(QStringLiteral("lines"));
    awaitTask(again->loadForm(false));
    EXPECT_EQ(childTabs.child->parentFormCopy, own);
}

TEST_F(ShowFormCubitTest, ALayoutOtherThanListGetsAMarginByScreenWidth)
{
    document->searchResultDisplayType = SearchResultDisplayType::TABLE;
    DeviceDetails::setAll(QSizeF(1024, 800));
    // The temporary cubit lives until the end of the full expression, so it outlasts the load that
    // is awaited here.
    awaitTask(cubit(QStringLiteral("Basics"))->loadForm(false));
    DeviceDetails::setAll(QSizeF(600, 800));
    awaitTask(cubit(QStringLiteral("Basics"))->loadForm(false));
    ASSERT_EQ(bodies.margins.size(), 2u);
    // The narrow screen of 600 gets the fixed margin 8, the wide one of 1024 the default font
    // size.
    EXPECT_EQ(bodies.margins[1], 8);
    // The wide screen is set again before the font size is read, so that it is compared under the
    // same screen size the first margin was made for.
    DeviceDetails::setAll(QSizeF(1024, 800));
    EXPECT_EQ(bodies.margins[0], DeviceDetails::defaultFontSize());
}

TEST_F(ShowFormCubitTest, EveryFailureEndsInTheErrorState)
{
    // Each case spoils one precondition of a load. The last one uses the document's own tab, so a
    // missing menu path is an error even where no child data is read.
    struct Case {
        const char *what;
        QString tab;
        std::optional<FormViewMode> mode;
        bool childFails;
        bool withoutMenuPath;
    };
    for (const Case &c : std::vector<Case>{{"the child read fails", QStringLiteral("lines"), FormViewMode::update, true, false},
                                           {"a child tab without form mode", QStringLiteral("lines"), std::nullopt, false, false},
                                           {"no menu path", QStringLiteral("Basics"), FormViewMode::update, false, true}}) {
        SCOPED_TRACE(c.what);
        states.clear();
        // The fake is shared by all cases, so the flag is set anew each time and does not carry
        // over from the first case.
        childTabs.fails = c.childFails;
        auto tab = cubit(c.tab, c.mode, !c.withoutMenuPath);
        awaitTask(tab->loadForm(false));
        EXPECT_EQ(states, (QStringList{"ShowFormLoading", "ShowFormError"}));
    }
}

TEST_F(ShowFormCubitTest, AStateThatShowsABodyNeedsOne)
{
    auto tab = cubit(QStringLiteral("Basics"));
    // Without a body the cubit goes to Error instead of the requested state. A state equal to the
    // current one is not signalled, so the two calls leave one entry.
    tab->emitShowFormFetchingNewData(); // nothing built yet
    tab->emitShowFormUpdated(nullptr, QStringLiteral("Saved"));
    EXPECT_EQ(states, (QStringList{"ShowFormError"})) << "the second Error equals the first";

    states.clear();
    awaitTask(tab->loadForm(false));
    QObject *body = tab->formView();
    tab->emitShowFormFetchingNewData();
    tab->emitShowFormFetchingNewDataCompleted(body);
    // Updated is signalled twice although body and text are the same, so a second save is
    // announced again. The repeated Loading further down is dropped as equal.
    tab->emitShowFormUpdated(body, QStringLiteral("Saved"));
    tab->emitShowFormUpdated(body, QStringLiteral("Saved"));
    tab->emitShowFormFetchingNewDataError(body, QStringLiteral("Not allowed"));
    tab->emitShowFormLoading();
    tab->emitShowFormLoading();
    EXPECT_EQ(states, (QStringList{"ShowFormLoading", "ShowFormLoaded", "ShowFormFetchingNewData",
                                   "ShowFormFetchingNewDataCompleted", "ShowFormUpdated", "ShowFormUpdated",
                                   "ShowFormFetchingNewDataError", "ShowFormLoading"}));
}

TEST_F(ShowFormCubitTest, ATabOfARefreshedFormStartsByRefreshingOnce)
{
    // The first call uses up the refresh request by moving it to inProgress, so a second tab that
    // starts afterwards gets the plain initial state.
    ScreenState::instance().isFormRefreshed = FormRefreshStatus::refresh;
    EXPECT_EQ(stateName(ShowFormCubit::initialStateFor(true)), QStringLiteral("ShowFormRefresh"));
    EXPECT_EQ(ScreenState::instance().isFormRefreshed, FormRefreshStatus::inProgress);
    EXPECT_EQ(stateName(ShowFormCubit::initialStateFor(true)), QStringLiteral("ShowFormInitial"));
    // With false the pending request has no effect on the starting state.
    ScreenState::instance().isFormRefreshed = FormRefreshStatus::refresh;
    EXPECT_EQ(stateName(ShowFormCubit::initialStateFor(false)), QStringLiteral("ShowFormInitial"));
}

} // namespace
