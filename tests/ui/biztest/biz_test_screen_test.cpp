/*
 * Drives the BizTestTab widget with no server behind it: a fixture swaps the dialog service for a
 * scripted one and gives the cubit loaders that finish at once. Each fixture test puts child forms
 * holding JSON rows into a shared form, shows the tab over it, then finds widgets by object name
 * and checks grid rows, case data or recorded dialogs. Child forms have to be in place before the
 * tab is shown. The width rule is checked apart, with no widget at all.
 */
#include "core/biztest/biz_test_answer.h"
#include "core/biztest/biz_test_case_data.h"
#include "core/biztest/biz_test_cubit.h"
#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/shell/dialog_service.h"
#include "support/event_waits.h"
#include "support/scripted_dialogs.h"
#include "ui/biztest/biz_test_screen.h"
#include "ui/kit/data_grid_model.h"
#include "ui/kit/zan_data_table.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds a child form as if its rows had already been loaded: the JSON array text is parsed and
// put under "items" in the form's data.
std::shared_ptr<FormHeader> childWithRows(const QString &key, const char *rows)
{
    auto child = FormHeader::path(key);
    // The data object is made first because the next line dereferences it to add the key.
    child->formData = std::make_shared<Value>(Value::object());
    (*child->formData)["items"] = Value::parse(rows);
    return child;
}

// Holds what a tab needs to live: the form it shows and the cubit it is given by raw pointer. A
// test keeps its tab as a local, so the tab is gone before these members are.
class BizTestScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service in place before is kept so that TearDown can put it back; otherwise later
        // tests would hold a pointer to this fixture's destroyed dialogs.
        m_previous = DialogServices::setDialogs(&m_dialogs);
        BizTestCubit::Services services;
        services.preloadEntityPathMenu = []() -> QCoro::Task<void> { co_return; };
        // Hands back the very form it was given, so the rows a test stored in a child form are the
        // ones the tab receives.
        services.loadChildTab = [](std::shared_ptr<AppInstance>, std::shared_ptr<FormHeader> form, FormViewMode,
                                   FormTabTitle) -> QCoro::Task<std::shared_ptr<FormHeader>> { co_return form; };
        m_cubit = std::make_unique<BizTestCubit>(services);
        m_form = FormHeader::path(QStringLiteral("biz_test_case"));
        // Starts as an empty collection, since the tests insert into it straight away.
        m_form->childForms = std::make_shared<ChildForms>();
    }
    void TearDown() override { DialogServices::setDialogs(m_previous); }

    std::unique_ptr<BizTestTab> show(int width = 1280, int height = 800)
    {
        auto tab = std::make_unique<BizTestTab>(m_form, nullptr, nullptr, m_cubit.get());
        tab->resize(width, height);
        tab->show();
        // Runs the event loop for 20 ms so that the first layout and queued work can take place
        // before a test looks at the widgets.
        QTest::qWait(20);
        return tab;
    }

    static QStringList labels(QWidget *root)
    {
        QStringList texts;
        for (const QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root))
                texts << label->text();
        return texts;
    }

    // Declared first and so destroyed last, after the cubit and the form.
    ScriptedDialogs m_dialogs;
    DialogService *m_previous = nullptr;
    std::unique_ptr<BizTestCubit> m_cubit;
    std::shared_ptr<FormHeader> m_form;
};

TEST(BizTestScreenWidths, PanelsStandSideBySideFrom800Pixels)
{
    // The figures fit 31% and 66% of the screen, less 24 each: 1000 gives 310 - 24 = 286 and 660 -
    // 24 = 636. Below 800 both panels take the screen less 24, so 799 gives 775. The 800 and 799
    // rows pin the switch from both sides.
    struct Case {
        int screen, request, response;
        bool sideBySide;
    } cases[] = {{1000, 286, 636, true}, {800, 224, 504, true}, {799, 775, 775, false}, {700, 676, 676, false}};
    for (const Case &c : cases) {
        const BizTestTab::Widths w = BizTestTab::widthsFor(c.screen);
        EXPECT_EQ(w.request, c.request) << c.screen;
        EXPECT_EQ(w.response, c.response) << c.screen;
        EXPECT_EQ(w.sideBySide, c.sideBySide) << c.screen;
    }
}

// Stored header rows show only name, condition and value; the first has no remove button, and
// "Add a new row" appends an empty "=" row.
TEST_F(BizTestScreenTest, StoredHeaderRowsShowTheirThreeColumns)
{
    m_form->childForms->insert(BizTestCubit::kHeaderTabKey,
                               childWithRows(BizTestCubit::kHeaderTabKey,
                                             R"([{"id":1,"element_name":"Accept","condition":"=","value":"json","description":"d"},
                                                 {"id":2,"element_name":"X-A","condition":"=","value":"1","biz_test_case_id":4},
                                                 {"id":3,"element_name":"X-B","condition":"=","value":"2"}])"));
    auto tab = show();
    auto *grid = tab->findChild<ZanDataTable *>(QStringLiteral("bizTestHeaderRows"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->model()->givenRows().size(), 3u);
    // The stored rows also carry an id, a description or a case id; a size of three shows that
    // none of these reaches the grid.
    for (const Value &row : grid->model()->givenRows())
        EXPECT_EQ(row.size(), 3u) << row.dump();
    EXPECT_TRUE(tab->findChild<QLabel *>(QStringLiteral("headersNotSent"))) << "the tab says its headers are not sent";
    auto *add = tab->findChild<QToolButton *>(QStringLiteral("addANewRowForRequestHeader"));
    ASSERT_TRUE(add);
    add->click();
    // Three stored rows and the added one, read from the case data rather than from the grid.
    ASSERT_EQ(tab->caseData()->headerRows->size(), 4u);
    EXPECT_EQ(tab->caseData()->headerRows->back().value("condition", ""), "=");
}

TEST_F(BizTestScreenTest, WithoutAHeaderTabThereIsNothingToAddTo)
{
    auto tab = show();
    EXPECT_TRUE(tab->findChild<QLabel *>(QStringLiteral("noHeaderElements")));
    EXPECT_FALSE(tab->findChild<QToolButton *>(QStringLiteral("addANewRowForRequestHeader")));
    EXPECT_TRUE(tab->findChild<QLabel *>(QStringLiteral("noLogData")));

    // A header tab with no stored rows starts with one empty "=" row.
    m_form->childForms->insert(BizTestCubit::kHeaderTabKey, FormHeader::path(BizTestCubit::kHeaderTabKey));
    // A new tab is shown because the header form was inserted after the first one had been built.
    auto withTab = show();
    ASSERT_TRUE(withTab->caseData()->headerRows);
    ASSERT_EQ(withTab->caseData()->headerRows->size(), 1u);
    EXPECT_EQ(withTab->caseData()->headerRows->front().value("condition", ""), "=");
}

// Before any answer a stored check is neutral, never shown as passed.
TEST_F(BizTestScreenTest, ChecksWithoutAnAnswerAreNotEvaluated)
{
    m_form->childForms->insert(BizTestCubit::kValidationTabKey,
                               childWithRows(BizTestCubit::kValidationTabKey,
                                             R"([{"element_name":"id","condition":"=","expected_value":"7","js_method":"f"},
                                                 {"element_name":"name","condition":"exists"}])"));
    auto tab = show();
    auto *grid = tab->findChild<ZanDataTable *>(QStringLiteral("bizTestValidationRows"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->model()->givenRows().size(), 2u);
    // The second row has no expected value, yet it must get the same neutral status as the first.
    for (const Value &row : grid->model()->givenRows()) {
        EXPECT_EQ(QString::fromStdString(row.value("status", "")), BizTestAnswer::kNotEvaluatedStatus);
        // Only the first stored row has this key, so that row is the one that proves it is left
        // out.
        EXPECT_FALSE(row.contains("js_method"));
    }
}

TEST_F(BizTestScreenTest, SaveSaysItIsNotAvailableAndAnInvalidBodyShowsTheError)
{
    auto tab = show();
    tab->findChild<QPushButton *>(QStringLiteral("bizTestSave"))->click();
    // Checked with no wait in between: the dialog has to be recorded during the click itself.
    ASSERT_EQ(m_dialogs.calls.size(), 1u);
    EXPECT_EQ(m_dialogs.calls[0].title, QStringLiteral("Save is not available"));
    EXPECT_EQ(m_dialogs.calls[0].text, BizTestUi::BizTestHeader::kSaveNotAvailable);

    tab->caseData()->requestTypeController->setText(QStringLiteral("POST"));
    // Valid JSON, but an array and not an object, which a POST body is refused for.
    tab->caseData()->bodyController->setText(QStringLiteral("[1]"));
    tab->findChild<QPushButton *>(QStringLiteral("bizTestRun"))->click();
    QTest::qWait(20);
    // The Save dialog is still recorded at index 0, so the error from the run is the second call.
    ASSERT_EQ(m_dialogs.calls.size(), 2u);
    EXPECT_EQ(m_dialogs.calls[1].title, QStringLiteral("Error"));
    EXPECT_EQ(m_dialogs.calls[1].text,
              QStringLiteral("Error in completing last action :\nInvalid post data.\nEnter data in correct format in the body tab "));
    EXPECT_TRUE(tab->findChild<QWidget *>(QStringLiteral("bizTestHeader"))->isVisible()) << "the form stays usable";
}

// The screen as a user sees it, wide and on a phone.
TEST_F(BizTestScreenTest, Screenshots)
{
    m_form->childForms->insert(BizTestCubit::kHeaderTabKey,
                               childWithRows(BizTestCubit::kHeaderTabKey, R"([{"element_name":"Accept","condition":"=","value":"application/json"}])"));
    m_form->childForms->insert(BizTestCubit::kValidationTabKey,
                               childWithRows(BizTestCubit::kValidationTabKey,
                                             R"([{"element_name":"id","condition":"=","description":"The order id","expected_value":"7"}])"));
    // One size on either side of the 800 pixel switch: 1280 puts the panels side by side, 390
    // stacks them.
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        auto tab = show(size.width(), size.height());
        // Pictures go under the build folder: the temporary folder must stay empty.
        QDir().mkpath(QStringLiteral("screenshots"));
        const QString file = QStringLiteral("screenshots/biz_test_%1x%2.png").arg(size.width()).arg(size.height());
        // Saving returns false when the picture can't be written, so a missing folder fails the
        // test too.
        EXPECT_TRUE(tab->grab().save(file)) << file.toStdString();
        const BizTestTab::Widths w = BizTestTab::widthsFor(size.width());
        // An upper bound only: the panel may be narrower than its computed width, and up to 200
        // pixels is accepted even where that width is smaller.
        EXPECT_LE(tab->findChild<QWidget *>(QStringLiteral("bizTestRequest"))->width(), std::max(w.request, 200));
    }
}

} // namespace
