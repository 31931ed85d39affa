#include "ui/kit/eliding_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

ElidingLabel::ElidingLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent), m_fullText(text), m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    relayout();
}

void ElidingLabel::setFullText(const QString &text)
{
    m_fullText = text;
    forgetLayouts();
    relayout();
    updateGeometry();
}

QStringList ElidingLabel::linesFor(const QString &text, const QFont &font, int width, int maxLines, bool *elided)
{
    QStringList lines;
    bool cut = false;
    const QFontMetrics metrics(font);
    const int room = std::max(1, width);
    // Most labels hold one short line: a text narrower than the room is that line, without
    // breaking it into lines (the line as the wrapping below would give it).
    if (!text.contains(QLatin1Char('\n')) && QFontMetricsF(font).horizontalAdvance(text) <= room) {
        if (elided)
            *elided = false;
        return {maxLines == 1 ? text : text.trimmed()};
    }
    // Line breaks of the text are kept; each paragraph wraps at word boundaries.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size() && !cut; ++p) {
        QTextLayout layout(paragraphs[p], font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(room);
            if (lines.size() == maxLines - 1) {
                // The last line holds the rest; elided when the rest does not fit in it.
                const QString rest = paragraphs[p].mid(line.textStart());
                const bool moreParagraphs = p + 1 < paragraphs.size();
                const QString shown = metrics.elidedText(moreParagraphs ? rest + QStringLiteral(" …") : rest,
                                                         Qt::ElideRight, room);
                cut = shown != rest;
                lines << shown;
                break;
            }
            lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() >= maxLines && p + 1 < paragraphs.size())
            cut = true;
    }
    if (elided)
        *elided = cut;
    return lines;
}

int ElidingLabel::textWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return std::max(1, width - margins.left() - margins.right() - 2 * margin());
}

const ElidingLabel::LaidOut &ElidingLabel::laidOutAt(int width) const
{
    for (const LaidOut &known : m_laidOut) {
        if (known.width == width)
            return known;
    }
    LaidOut &slot = m_laidOut[static_cast<size_t>(m_nextLaidOut)];
    m_nextLaidOut = (m_nextLaidOut + 1) % static_cast<int>(m_laidOut.size());
    slot.lines = linesFor(m_fullText, font(), width, m_maxLines, &slot.elided);
    slot.width = width;
    return slot;
}

void ElidingLabel::forgetLayouts()
{
    for (LaidOut &known : m_laidOut)
        known = LaidOut{};
    m_naturalWidth = -1;
}

int ElidingLabel::naturalWidth() const
{
    if (m_naturalWidth < 0) {
        const QFontMetrics metrics = fontMetrics();
        int widest = 0;
        for (const QString &paragraph : m_fullText.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(paragraph));
        m_naturalWidth = widest;
    }
    return m_naturalWidth;
}

int ElidingLabel::heightForWidth(int width) const
{
    const int lines = std::max<qsizetype>(1, laidOutAt(textWidth(width)).lines.size());
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

QSize ElidingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = naturalWidth() + margins.left() + margins.right() + 2 * margin() + 1;
    return {width, heightForWidth(width)};
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Narrow windows get fewer characters per line, never a window held wider by a long text.
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right() + 2 * margin(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin()};
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ElidingLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetLayouts();
        relayout();
    }
}

void ElidingLabel::relayout()
{
    const LaidOut &shown = laidOutAt(textWidth(width() > 0 ? width() : sizeHint().width()));
    m_lines = shown.lines;
    m_elided = shown.elided;
    if (QLabel::text() != m_fullText)
        QLabel::setText(m_fullText);
    setToolTip(m_elided ? m_fullText : QString());
    update();
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event); // frame and style sheet box; the lines are drawn here, not by QLabel
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int lineHeight = fontMetrics().lineSpacing();
    const int textHeight = int(m_lines.size()) * lineHeight;
    const Qt::Alignment align = alignment();
    int top = area.top();
    if (align & Qt::AlignVCenter)
        top += std::max(0, (area.height() - textHeight) / 2);
    else if (align & Qt::AlignBottom)
        top += std::max(0, area.height() - textHeight);
    const Qt::Alignment horizontal = (align & Qt::AlignHorizontal_Mask) ? (align & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
    for (const QString &line : m_lines) {
        const QRect lineArea(area.left(), top, area.width(), lineHeight);
        style()->drawItemText(&painter, lineArea, int(horizontal | Qt::AlignVCenter), palette(), isEnabled(), line,
                              foregroundRole());
        top += lineHeight;
    }
}
