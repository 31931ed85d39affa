// Two things a user meets on a search and its results: the wheel turned over a long search form
// scrolls the form, never the operator box that happens to lie under the pointer (three notches
// turned an empty operator into "!=" and the next search meant something else); and a record
// deleted while it is open beside the list leaves no spinner behind.
#include "journey.h"

#include "core/session/settings_state.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

class WheelAndPanel : public Journey, public testing::WithParamInterface<QSize> {
protected:
    [[nodiscard]] QString sizeName() const { return QString::number(GetParam().width()); }
    void SetUp() override
    {
        Journey::SetUp();
        window().resize(GetParam());
        QTest::qWait(100);
    }

    // A visible operator box of the search form that lies inside the form's sight.
    static QComboBox *operatorInSight(QScrollArea *form)
    {
        const QRect sight = form->viewport()->rect();
        for (QComboBox *box : form->findChildren<QComboBox *>(QStringLiteral("conditionSelect"))) {
            if (!box->isVisible())
                continue;
            const QRect at(box->mapTo(form->viewport(), QPoint(0, 0)), box->size());
            if (sight.contains(at))
                return box;
        }
        return nullptr;
    }

    // A notch of the wheel, down, over the middle of the widget.
    static void wheelDown(QWidget *over)
    {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &wheel);
    }

    // A spinner shown anywhere in the window.
    [[nodiscard]] bool spinnerShown() const
    {
        return visible<QWidget>(QStringLiteral("showCircularProgressIndicator")) != nullptr;
    }
};

TEST_P(WheelAndPanel, TheWheelOverAnOperatorBoxScrollsTheFormAndKeepsTheOperator)
{
    ASSERT_TRUE(signIn());
    EntitySearchScreen *screen = openLocalTable(QStringLiteral("menu_path"));
    ASSERT_TRUE(screen);
    auto *form = waitForVisible<QScrollArea>(QStringLiteral("searchForm"));
    ASSERT_TRUE(form);
    QTest::qWait(300);
    QScrollBar *bar = form->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the menu paths' search form is longer than the window";
    QComboBox *box = operatorInSight(form);
    ASSERT_TRUE(box);
    const QString before = box->currentText();
    const int top = bar->value();

    for (int notch = 0; notch < 3; ++notch) {
        wheelDown(box);
        QTest::qWait(20);
    }
    EXPECT_EQ(box->currentText(), before) << "the wheel turned the operator";
    EXPECT_GT(bar->value(), top) << "the wheel did not scroll the form";
    EXPECT_FALSE(box->hasFocus()) << "a turn of the wheel does not give the box the focus";
    grab(QStringLiteral("wheel_over_operator_") + sizeName());

    // The keyboard still chooses an operator.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_NE(box->currentText(), before);
}

TEST_P(WheelAndPanel, DeletingTheRecordOpenBesideTheListLeavesNoSpinner)
{
    addNavigationGroups({QStringLiteral("PACKING"), QStringLiteral("RECEIVING"), QStringLiteral("SHIPPING")});
    ASSERT_TRUE(signIn());
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::LIST;
    SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(result);
    const QStringList shown = rows(result);
    ASSERT_EQ(shown.size(), 3);
    const bool wide = GetParam().width() > 900;
    const auto deleteRow = [&](int row) {
        const qsizetype before = rows(result).size();
        ASSERT_TRUE(chooseRowEntry(result, row, QStringLiteral("Delete")));
        ASSERT_TRUE(click(QStringLiteral("confirmYes")));
        ASSERT_TRUE(waitFor([&] { return rows(result).size() == before - 1; })) << rows(result).join('\n').toStdString();
        QTest::qWait(500);
        EXPECT_EQ(topPage(), result) << topPageName().toStdString();
        EXPECT_FALSE(spinnerShown()) << "a spinner was left after the delete";
    };

    // The first record opened: beside the list on a wide window, as a page on a narrow one.
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("field_group_name"))) << topPageName().toStdString();
    const QString openCode = fieldText(QStringLiteral("group_code"));
    if (!wide) {
        // The page's back arrow: in its title, or in its bar when the window is narrow.
        ASSERT_TRUE(click(visible<QWidget>(QStringLiteral("titleBack")) ? QStringLiteral("titleBack") : QStringLiteral("appBarBack")));
        ASSERT_TRUE(waitFor([&] { return topPage() == result; })) << topPageName().toStdString();
    }

    // Another record deleted: the one beside the list stays there.
    deleteRow(1);
    EXPECT_FALSE(rows(result).contains(shown[1]));
    if (wide) {
        EXPECT_TRUE(visible<QWidget>(QStringLiteral("field_group_name"))) << "the record beside the list stays";
        EXPECT_EQ(fieldText(QStringLiteral("group_code")), openCode);
    }

    // The record open beside the list deleted: its panel closes.
    deleteRow(0);
    EXPECT_EQ(rows(result), QStringList{shown[2]});
    if (wide) {
        EXPECT_TRUE(visible<QWidget>(QStringLiteral("noElementSelected"))) << "the panel closed";
        EXPECT_FALSE(visible<QWidget>(QStringLiteral("field_group_name"))) << "the deleted record is not shown";
    }
    grab(QStringLiteral("panel_record_deleted_") + sizeName());
}

INSTANTIATE_TEST_SUITE_P(BothWidths, WheelAndPanel, testing::Values(QSize(1280, 800), QSize(390, 844)),
                         [](const testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });

} // namespace
