#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

// The cards of a list (a result page, a tab's lines) stacked in one column inside a scroll area, without a layout: a card
// is made when it first comes near the sight, and only the cards near the sight are measured,
// placed and shown. A row never measured counts as tall as the average card measured so far, so
// the scroll bar's length is an estimate until every row has been seen. A resize measures again
// only what is near the sight; a card further away is measured when it comes back. A card whose
// height changes (opened, closed) moves the ones below it; cards measured anew above the sight
// move the scroll position with them, so what the user looks at stays where it was. A column
// told which cards it may forget deletes such a card once it leaves the reach of the sight (its
// height stays as the row's estimate) and makes it again when it comes back: the cards made stay
// about a view's worth however far the user scrolls, and closing the list deletes only those.
class CardColumn : public QWidget {
    Q_OBJECT
public:
    using MakeCard = std::function<QWidget *(int index)>;
    // Whether a card out of reach holds nothing that making it again would lose.
    using MayForget = std::function<bool(const QWidget *card)>;

    // Fills `scroll` (which must not resize its widget itself) with `rows` cards made by `make`.
    CardColumn(QScrollArea *scroll, int rows, MakeCard make);

    // The cards that stand now (made and not let go since).
    [[nodiscard]] int madeCards() const { return m_made; }
    // The card of a row; null while it was never made, or since it was let go.
    [[nodiscard]] QWidget *card(int index) const;
    // The card of a row, made now if it was not yet (placed once it comes near the sight); null
    // past the rows.
    QWidget *makeCard(int index);
    // Makes every made card again (each shown one at once, the others when next in sight).
    void remakeCards();
    // Measures, places and shows what is near the sight now (a scroll, a resize).
    void placeNearSight();
    // Cards `mayForget` answers true for are deleted once out of reach (unset: every card stays).
    void setMayForget(MayForget mayForget) { m_mayForget = std::move(mayForget); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] int estimatedHeight() const;
    [[nodiscard]] int heightOf(int index) const;
    void computeTops();
    [[nodiscard]] int rowAt(int contentY) const;
    bool measure(int index, int width);
    void placeCard(int index);
    void leaveSight(int index);

    QScrollArea *m_scroll;
    MakeCard m_make;
    MayForget m_mayForget;
    std::vector<QWidget *> m_cards;     // by row, null until made
    std::vector<int> m_heights;         // by row, 0 until measured
    std::vector<int> m_measuredAt;      // the width each row was measured at, -1 for none
    std::vector<int> m_tops;            // by row, plus the content's end
    std::vector<int> m_shown;           // rows whose cards are shown now
    long long m_measuredSum = 0;
    int m_measuredCount = 0;
    int m_made = 0;
    bool m_placing = false;
};
