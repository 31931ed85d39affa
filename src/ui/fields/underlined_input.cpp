#include "ui/fields/underlined_input.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int kSidePadding = 6;
constexpr int kTopBottomPadding = 2;
constexpr qreal kRadius = 2;
const QColor kFill(0, 0, 0, 10);
const QColor kLine(0, 0, 0, 97);

} // namespace

// The panel is painted here; the style's own fill stays clear (a see-through line edit).
UnderlinedInput::UnderlinedInput(QColor focusColor, QWidget *parent)
    : SeeThroughLineEdit(parent), m_focusColor(focusColor)
{
    placeText();
}

int UnderlinedInput::lineWidth() const
{
    return hasFocus() ? 2 : 1;
}

void UnderlinedInput::placeText()
{
    setTextMargins(kSidePadding, kTopBottomPadding, kSidePadding, kTopBottomPadding + lineWidth());
}

// The sizes a line edit asks for its text, plus the padding and the line (without the focus): a
// box keeps its height while the focus comes and goes.
QSize UnderlinedInput::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int height = std::max(metrics.height(), std::max(14, iconSize - 2)) + 2;
    const int width = metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 4;
    return {width + 2 * kSidePadding, height + 2 * kTopBottomPadding + 1};
}

QSize UnderlinedInput::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const int height = metrics.height() + std::max(2, metrics.leading());
    return {metrics.maxWidth() + 2 * kSidePadding, height + 2 * kTopBottomPadding + 1};
}

void UnderlinedInput::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.setClipPath(box);
        // The fill stops above the line, which lies on the row itself.
        const int line = lineWidth();
        painter.fillRect(QRect(0, 0, width(), height() - line), kFill);
        painter.fillRect(QRect(0, height() - line, width(), line), hasFocus() ? m_focusColor : kLine);
    }
    SeeThroughLineEdit::paintEvent(event);
}

void UnderlinedInput::focusInEvent(QFocusEvent *event)
{
    placeText();
    SeeThroughLineEdit::focusInEvent(event);
}

void UnderlinedInput::focusOutEvent(QFocusEvent *event)
{
    placeText();
    SeeThroughLineEdit::focusOutEvent(event);
}
