#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QListView;

// One entry of a go-to list: the value it answers, its text and its icon's name.
struct GoToListEntry {
    int value;
    QString label;
    QString icon;
};

// A pop-up list of entries under a button, each entry made only when the list shows it: a menu
// made an action per entry at once, 10,003 of them for a step form over 10,000 lines (0.5-1.4 s),
// and covered the window with them. The list scrolls instead, at most about half the window high,
// and opens on the entry it is given. Choosing an entry (a tap, or Enter) answers its value and
// closes the list; it deletes itself once closed.
class GoToList : public QFrame {
    Q_OBJECT
public:
    using EntryAt = std::function<GoToListEntry(int row)>;

    GoToList(int count, EntryAt entryAt, QWidget *parent = nullptr);

    // Shows the list under `anchor` (above it when there is no room below), with `row` in view.
    void popUpUnder(QWidget *anchor, int row);
    [[nodiscard]] QListView *view() const { return m_view; }
    // The entry at `row` chosen, as a tap on it chooses it.
    void choose(int row);

Q_SIGNALS:
    void chosen(int value);

private:
    QListView *m_view = nullptr;
};
