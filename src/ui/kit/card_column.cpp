#include "ui/kit/card_column.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kSpacing = 6;
// A card before any was measured: a title line and the menu button's padding.
constexpr int kFirstGuess = 44;

// Whether `widget` lies inside `card`, a window of its own (a card's open menu) included.
bool holds(const QWidget *card, const QObject *widget)
{
    for (const QObject *o = widget; o; o = o->parent())
        if (o == card)
            return true;
    return false;
}

} // namespace

CardColumn::CardColumn(QScrollArea *scroll, int rows, MakeCard make)
    : m_scroll(scroll), m_make(std::move(make)), m_cards(static_cast<size_t>(std::max(0, rows)), nullptr),
      m_heights(m_cards.size(), 0), m_measuredAt(m_cards.size(), -1)
{
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the column takes the view's width
    m_scroll->setWidget(this);
    setAutoFillBackground(false); // the scroll area fills its widget; the gaps show what is behind
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeNearSight(); });
    computeTops();
}

QWidget *CardColumn::card(int index) const
{
    return index >= 0 && index < static_cast<int>(m_cards.size()) ? m_cards[static_cast<size_t>(index)] : nullptr;
}

int CardColumn::estimatedHeight() const
{
    return m_measuredCount > 0 ? static_cast<int>(m_measuredSum / m_measuredCount) : kFirstGuess;
}

int CardColumn::heightOf(int index) const
{
    const int measured = m_heights[static_cast<size_t>(index)];
    return measured > 0 ? measured : estimatedHeight();
}

void CardColumn::computeTops()
{
    const size_t rows = m_cards.size();
    m_tops.resize(rows + 1);
    int top = 0;
    for (size_t i = 0; i < rows; ++i) {
        m_tops[i] = top;
        top += heightOf(static_cast<int>(i)) + kSpacing;
    }
    m_tops[rows] = top;
}

int CardColumn::rowAt(int contentY) const
{
    if (m_cards.empty())
        return -1;
    // The last row whose top is at or above the point.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, contentY);
    return std::max(0, static_cast<int>(after - m_tops.begin()) - 1);
}

QWidget *CardColumn::makeCard(int index)
{
    if (index < 0 || index >= static_cast<int>(m_cards.size()))
        return nullptr;
    const auto at = static_cast<size_t>(index);
    if (!m_cards[at]) {
        QWidget *made = m_make(index);
        made->setParent(this);
        made->hide();
        made->ensurePolished();
        m_cards[at] = made;
        ++m_made;
    }
    return m_cards[at];
}

bool CardColumn::measure(int index, int width)
{
    const auto at = static_cast<size_t>(index);
    makeCard(index);
    if (m_measuredAt[at] == width)
        return false;
    QWidget *card = m_cards[at];
    const int height = std::max(1, card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height());
    const int before = m_heights[at];
    if (before > 0) {
        m_measuredSum -= before;
        --m_measuredCount;
    }
    m_heights[at] = height;
    m_measuredSum += height;
    ++m_measuredCount;
    m_measuredAt[at] = width;
    return height != before;
}

void CardColumn::placeCard(int index)
{
    QWidget *card = m_cards[static_cast<size_t>(index)];
    card->setGeometry(0, m_tops[static_cast<size_t>(index)], width(), m_heights[static_cast<size_t>(index)]);
    card->show();
}

void CardColumn::placeNearSight()
{
    if (m_placing || m_cards.empty())
        return;
    m_placing = true;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int viewWidth = m_scroll->viewport()->width();
    const int viewHeight = m_scroll->viewport()->height();
    // Half a view above and below the sight is made ready too: a wheel step finds it there.
    const int margin = viewHeight / 2;
    std::vector<int> near;
    // Measuring may change heights above the sight: the first row in sight keeps its place in the
    // view, and a view left short at the end is filled from above in a second round. A view at the
    // end (the bar dragged there) stays at the end as the estimate gets exact.
    const bool atEnd = bar->value() > 0 && bar->value() == bar->maximum();
    for (int round = 0; round < 3; ++round) {
        const int viewTop = bar->value();
        const int anchor = rowAt(viewTop);
        const int offset = m_tops[static_cast<size_t>(anchor)] - viewTop;
        near.clear();
        int reach = 0;
        for (int i = anchor; i < static_cast<int>(m_cards.size()) && reach < viewHeight + margin - offset; ++i) {
            measure(i, viewWidth);
            reach += m_heights[static_cast<size_t>(i)] + kSpacing;
            near.push_back(i);
        }
        reach = 0;
        for (int i = anchor - 1; i >= 0 && reach < margin + offset; --i) {
            measure(i, viewWidth);
            reach += m_heights[static_cast<size_t>(i)] + kSpacing;
            near.push_back(i);
        }
        computeTops();
        const int contentHeight = std::max(0, m_tops.back() - kSpacing);
        resize(viewWidth, contentHeight);
        const int end = std::max(0, contentHeight - viewHeight);
        const int wanted = atEnd ? end : std::clamp(m_tops[static_cast<size_t>(anchor)] - offset, 0, end);
        bar->setRange(0, end);
        bar->setValue(wanted);
        if (bar->value() == viewTop)
            break;
    }
    std::sort(near.begin(), near.end());
    for (const int row : m_shown)
        if (!std::binary_search(near.begin(), near.end(), row) && m_cards[static_cast<size_t>(row)])
            leaveSight(row);
    for (const int row : near)
        placeCard(row);
    m_shown = std::move(near);
    m_placing = false;
}

void CardColumn::leaveSight(int index)
{
    const auto at = static_cast<size_t>(index);
    QWidget *card = m_cards[at];
    if (!m_mayForget || holds(card, QApplication::focusWidget()) || holds(card, QApplication::activePopupWidget())
        || !m_mayForget(card)) {
        card->hide();
        return;
    }
    // Deleted now, not later: the card is out of reach, holds neither the focus nor an open menu,
    // so none of its events is being handled, and a deletion left for later would pile up into
    // the turn that closes the list. Its height stays the row's estimate until it comes back.
    m_cards[at] = nullptr;
    m_measuredAt[at] = -1;
    --m_made;
    delete card;
}

void CardColumn::remakeCards()
{
    for (size_t i = 0; i < m_cards.size(); ++i) {
        QWidget *old = m_cards[i];
        if (!old)
            continue;
        old->hide();
        old->deleteLater();
        m_cards[i] = nullptr;
        m_measuredAt[i] = -1;
        --m_made;
    }
    m_shown.clear();
    placeNearSight();
}

bool CardColumn::event(QEvent *event)
{
    // A card's size changed (opened, closed): the cards near the sight are measured again.
    if (event->type() == QEvent::LayoutRequest) {
        for (const int row : m_shown)
            m_measuredAt[static_cast<size_t>(row)] = -1;
        placeNearSight();
        return true;
    }
    return QWidget::event(event);
}

bool CardColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeNearSight();
    return QWidget::eventFilter(watched, event);
}
