#include "fields_fixture.h"

#include "core/session/settings_state.h"
#include "ui/fields/field_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// How field rows look: their bottom line, their labels and the search row's value box, drawn by
// fonts, palettes and painting rather than a style sheet per widget.
class FieldLook_ : public FieldWidgetTest {
protected:
    // A search row of a field "Status", shown in the window.
    GenericFormField *showSearchRow()
    {
        FieldArgs args;
        args.eName = QStringLiteral("Status");
        args.inputType = InputType::searchField;
        args.entityFormField = field(QStringLiteral("Status"), InputType::searchField);
        return show(args);
    }
};

// The colour a picture shows at a point, as a user sees it.
QColor seen(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// Every kind of row, wide (label beside the input) and narrow (label above it), has its one-pixel
// line along its bottom edge; its label is never filled with the line's colour, and a side label's
// box stays a faint tint of its text colour.
TEST_F(FieldLook_, EveryRowShowsItsBottomLineAndItsLabelStaysClear)
{
    const std::vector<std::optional<InputType>> kinds = {InputType::textField, InputType::date, InputType::select,
                                                         InputType::searchField};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        for (const std::optional<InputType> kind : kinds) {
            const std::string which = toValue(kind).toStdString() + " at " + std::to_string(size.width());
            FieldArgs args;
            args.eName = QStringLiteral("Status");
            args.inputType = kind;
            args.entityFormField = field(QStringLiteral("Status"), kind);
            args.recordFormHeader = record();
            std::unique_ptr<GenericFormField> control(show(args));
            QWidget *row = control->controlWidget();
            auto *line = row->findChild<QWidget *>(QStringLiteral("fieldBottomLine"), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(line) << which;
            EXPECT_EQ(line->geometry(), QRect(0, row->height() - 1, row->width(), 1)) << which;
            const QPoint under(row->width() / 2, row->height() - 1);
            EXPECT_LT(qGray(seen(row, under).rgb()), qGray(seen(row, under - QPoint(0, 1)).rgb()) - 40)
                << "a line under the row: " << which;

            // A see-through input is as tall as its line of text: no room kept for a frame it
            // does not draw, which a label above it would lose.
            for (const char *name : {"textInput", "dateInput"})
                if (auto *input = row->findChild<QLineEdit *>(QLatin1String(name)))
                    EXPECT_EQ(input->height(), QFontMetrics(input->font()).height() + 2) << which;

            auto *label = row->findChild<QLabel *>(QStringLiteral("fieldLabel"));
            ASSERT_TRUE(label) << which;
            EXPECT_EQ(label->styleSheet(), QString()) << which;
            if (label->autoFillBackground()) {
                EXPECT_LE(label->palette().color(QPalette::Window).alpha(), 10) << "a faint box: " << which;
            } else {
                const QImage picture = label->grab().toImage();
                EXPECT_GT(qGray(picture.pixel(picture.width() - 1, 0)), 230) << "a light label: " << which;
            }
        }
    }
}

// The search row's value box: a light fill over a thin dark line; with the focus the line is
// twice as thick in the scheme's primary colour, and thin and dark again once the focus leaves.
TEST_F(FieldLook_, TheSearchValueBoxUnderlinesItselfInTheFocusColourWhileFocused)
{
    std::unique_ptr<GenericFormField> control(showSearchRow());
    auto *input = control->findChild<QLineEdit *>(QStringLiteral("searchInput"));
    ASSERT_TRUE(input);
    const QColor focus = SettingsState::instance().primaryColor;
    // Read off the row, as the box is drawn over it.
    QWidget *row = control->controlWidget();
    const auto bottomRows = [input, row] {
        const QImage picture = row->grab().toImage();
        const QPoint bottom = input->mapTo(row, QPoint(input->width() / 2, input->height() - 1));
        return std::pair{picture.pixelColor(bottom), picture.pixelColor(bottom - QPoint(0, 1))};
    };
    const int heightBefore = input->height();
    auto [last, above] = bottomRows();
    EXPECT_LT(qGray(last.rgb()), 170) << "a dark line";
    EXPECT_GT(qGray(above.rgb()), 200) << "the light fill above it";

    QApplication::setActiveWindow(window.get());
    input->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(input->hasFocus());
    std::tie(last, above) = bottomRows();
    EXPECT_EQ(last.rgb(), focus.rgb());
    EXPECT_EQ(above.rgb(), focus.rgb()) << "two pixels thick";
    EXPECT_EQ(input->height(), heightBefore) << "the box keeps its height";

    input->clearFocus();
    std::tie(last, above) = bottomRows();
    EXPECT_NE(last.rgb(), focus.rgb());
    EXPECT_GT(qGray(above.rgb()), 200);
}

// A wrapping side label answers the height of its current text, font and width, never one it
// measured for a text it had before.
TEST_F(FieldLook_, ASideLabelMeasuresItsTextAgainAfterAChange)
{
    std::unique_ptr<QLabel> label(FieldLook::sideLabel(QStringLiteral("Id"), Qt::black, 120));
    const int oneLine = label->heightForWidth(120);
    FieldLook::paintLabel(label.get(), QStringLiteral("A label long enough to wrap over several lines of the box"),
                          Qt::black, true);
    const int wrapped = label->heightForWidth(120);
    EXPECT_GT(wrapped, oneLine);
    QFont larger = label->font();
    larger.setPixelSize(larger.pixelSize() * 2);
    label->setFont(larger);
    EXPECT_GT(label->heightForWidth(120), wrapped) << "a larger font";
    FieldLook::paintLabel(label.get(), QStringLiteral("Id"), Qt::black, true);
    EXPECT_EQ(label->heightForWidth(120), oneLine);
}

// The condition box stands as tall as a combo box of the same entries, and at both widths its
// text area holds its longest entry whole, so "!Contains" never reads as "!Conta".
TEST_F(FieldLook_, TheConditionBoxIsAsTallAsAComboBoxOfItsEntriesAndShowsEachWhole)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        const std::string at = "at " + std::to_string(size.width());
        std::unique_ptr<GenericFormField> control(showSearchRow());
        auto *conditions = control->findChild<QComboBox *>(QStringLiteral("conditionSelect"));
        ASSERT_TRUE(conditions) << at;
        QComboBox plain(conditions->parentWidget());
        for (int i = 0; i < conditions->count(); ++i)
            plain.addItem(conditions->itemText(i), conditions->itemData(i));
        EXPECT_EQ(conditions->sizeHint().height(), plain.sizeHint().height()) << at;
        EXPECT_EQ(conditions->height(), plain.sizeHint().height()) << at;
        EXPECT_GE(conditions->width(), qRound(DeviceDetails::defaultFontSize() * 5)) << at;

        QStyleOptionComboBox option;
        option.initFrom(conditions);
        option.rect = conditions->rect();
        const QRect textArea =
            conditions->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, conditions);
        const QFontMetrics metrics(conditions->font());
        for (int i = 0; i < conditions->count(); ++i) {
            const QString entry = conditions->itemText(i);
            EXPECT_EQ(metrics.elidedText(entry, Qt::ElideRight, textArea.width()), entry) << at;
        }
        EXPECT_EQ(conditions->findText(QStringLiteral("!Contains")), conditions->findData(QStringLiteral("DOES_NOT_CONTAINS")));
    }
}

} // namespace
