#include "ui/kit/eliding_label.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(ElidingLabel, WrapsUpToItsLinesAndEndsALongerTextInAnEllipsis)
{
    const QString sentence = QStringLiteral("Action is successfully completed and the server answered with a note");
    struct Case {
        const char *what;
        QString text;
        int width;
        int maxLines;
        int lines;
        bool elided;
    };
    const Case cases[] = {
        {"fits on one line", QStringLiteral("Saved"), 300, 2, 1, false},
        {"wraps onto the second line", sentence, 330, 2, 2, false},
        {"needs more than two lines", sentence, 120, 2, 2, true},
        {"a single line is elided at once", sentence, 120, 1, 1, true},
        {"line breaks of the text are kept", QStringLiteral("first\nsecond"), 300, 2, 2, false},
        {"lines past the last are cut with an ellipsis", QStringLiteral("first\nsecond\nthird"), 300, 2, 2, true},
        {"a word longer than the line breaks inside", QStringLiteral("/home/user/Documents/Pontum/navigation_group_1734272000000.csv"),
         200, 6, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ElidingLabel label(c.text, c.maxLines);
        label.resize(c.width, 200);
        label.show();
        const QStringList shown = label.shownLines();
        EXPECT_EQ(shown.size(), c.lines) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(label.isElided(), c.elided);
        EXPECT_EQ(label.fullText(), c.text);
        EXPECT_EQ(label.text(), c.text) << "text() is the whole text, drawn or not";
        EXPECT_EQ(label.toolTip(), c.elided ? c.text : QString()) << "the whole text is the tooltip of a cut one";
        if (c.elided) {
            EXPECT_TRUE(shown.back().endsWith(QStringLiteral("…"))) << shown.back().toStdString();
        }
        for (const QString &line : shown)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), c.width) << line.toStdString();
        EXPECT_EQ(label.heightForWidth(c.width), c.lines * label.fontMetrics().lineSpacing());
    }
}

TEST(ElidingLabel, ALongTextNeverHoldsTheWindowWide)
{
    ElidingLabel label(QString(200, QLatin1Char('x')), 2);
    EXPECT_LT(label.minimumSizeHint().width(), 40);
    label.resize(100, 50);
    label.show();
    EXPECT_TRUE(label.isElided());
    label.resize(4000, 50);
    EXPECT_FALSE(label.isElided()) << "a wider label shows the whole text again";
    EXPECT_EQ(label.shownLines(), QStringList{label.fullText()});
}

} // namespace
