#pragma once

#include "core/dashboard/quick_search_cubit.h"

#include <QWidget>

class QLineEdit;
class SwappedBody;

// The quick search: a search field in the title bar finds top-level menus by the words typed and
// lists them as menu cards, each opening its menu like a dashboard entry. Before the first search
// the page offers "View Advanced Search", the search screen of the menu table.
class QuickSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuickSearchScreen(QuickSearchCubit *cubit = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] QuickSearchCubit *cubit() const { return m_cubit; }
    [[nodiscard]] QLineEdit *field() const { return m_field; }

    // The field's start rule on its text: waits, clears the field, or searches.
    void startSearch();

    static void install();

private:
    void showState(const QuickSearchState &state);
    [[nodiscard]] QWidget *blankPage();
    [[nodiscard]] QWidget *resultList(const QuickSearchState &state);

    QuickSearchCubit *m_cubit;
    QLineEdit *m_field;
    SwappedBody *m_body;
};
