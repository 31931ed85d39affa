/*
 * Checks how a label breaks its text into lines for a given width, cuts what does not fit with an
 * ellipsis and still hands out the whole text. Tests set a text and a width, then compare the
 * lines shown, the elided state and the height, which must agree with each other. A change of
 * text, font or width has to replace the earlier layout. The last test asks the static line
 * breaking directly, without a label.
 */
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
    // The line count is what is left after cutting, so an elided case has as many lines as its
    // limit. The widths of the wrapping cases are pixels and fit the font the tests run with.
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
        // The height follows the lines in use, not the limit: Saved with a limit of two takes one
        // line spacing.
        EXPECT_EQ(label.heightForWidth(c.width), c.lines * label.fontMetrics().lineSpacing());
    }
}

TEST(ElidingLabel, ALongTextNeverHoldsTheWindowWide)
{
    ElidingLabel label(QString(200, QLatin1Char('x')), 2);
    // The text has no blank to wrap at, yet the minimum must stay small, or a layout could not
    // shrink the window below the width of the text.
    EXPECT_LT(label.minimumSizeHint().width(), 40);
    label.resize(100, 50);
    label.show();
    EXPECT_TRUE(label.isElided());
    label.resize(4000, 50);
    EXPECT_FALSE(label.isElided()) << "a wider label shows the whole text again";
    EXPECT_EQ(label.shownLines(), QStringList{label.fullText()});
}

// Labels remember their layout per width; a new text or font must never show the old lines.
TEST(ElidingLabel, ANewTextOrFontIsLaidOutAgainAtTheSameWidth)
{
    const QString sentence = QStringLiteral("Action is successfully completed and the server answered with a note");
    ElidingLabel label(QStringLiteral("Saved"), 1);
    label.resize(200, 40);
    label.show();
    ASSERT_FALSE(label.isElided());
    // Asking for the height here also lays the short text out at 200, so a remembered result
    // exists that the next steps could wrongly show.
    const int oneLine = label.heightForWidth(200);

    label.setFullText(sentence);
    EXPECT_TRUE(label.isElided()) << "the longer text at the same width";
    EXPECT_NE(label.shownLines(), QStringList{QStringLiteral("Saved")});

    label.setFullText(QStringLiteral("Saved"));
    QFont large = label.font();
    // pixelSize() is -1 for a font set in points; the fixed 40 then stands in for the tripled
    // size.
    large.setPixelSize(large.pixelSize() > 0 ? large.pixelSize() * 3 : 40);
    label.setFont(large);
    EXPECT_GT(label.heightForWidth(200), oneLine) << "a larger font takes a taller line";

    label.setFont(QFont(label.font().family(), 72));
    label.setFullText(QStringLiteral("Saved and posted"));
    EXPECT_TRUE(label.isElided()) << "72 points do not fit 200 pixels";
}

// The line of a text that fits is the text as wrapping would give it: trimmed when the label
// wraps, left whole when it holds one line (and is elided instead).
TEST(ElidingLabel, AFittingTextIsItsOwnLine)
{
    const QFont font = QApplication::font();
    struct Case {
        const char *what;
        QString text;
        int maxLines;
        QStringList lines;
    };
    const Case cases[] = {
        {"a plain word", QStringLiteral("Saved"), 2, {QStringLiteral("Saved")}},
        {"spaces around, wrapping label", QStringLiteral("  Saved  "), 2, {QStringLiteral("Saved")}},
        {"spaces around, one-line label", QStringLiteral("  Saved  "), 1, {QStringLiteral("  Saved  ")}},
        {"no text", QString(), 2, {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as true, so the check below passes only if linesFor writes false itself. Empty
        // text, too, must give one empty line and not an empty list.
        bool elided = true;
        EXPECT_EQ(ElidingLabel::linesFor(c.text, font, 400, c.maxLines, &elided), c.lines);
        EXPECT_FALSE(elided);
    }
}

} // namespace
