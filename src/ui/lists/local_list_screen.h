#pragma once

#include "ui/lists/list_entries.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class QToolButton;

// What a list loader found: the rows, the card a loader shows when it found none (none: the page
// stays empty), and a note under the rows.
struct ListContent {
    std::vector<ListEntry> entries;
    std::optional<QString> noneMessage;
    std::optional<QString> noteBelow;
};

// The frame every local list screen shares: a title bar with one search button (none when the
// screen is a module's tab), and a body that waits for its loader with a progress view, then shows
// the rows, the loader's "none found" card, or the screen's own note when the load failed. The
// load runs when the screen opens and again each time it comes back into view, so a record
// changed through the search screen shows when the user returns.
class LocalListScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { waiting, loaded, noList };
    enum class NoListForm { card, note };
    // A failed load answers nothing (or throws); a load that found no rows answers an empty list.
    using Loader = std::function<QCoro::Task<std::optional<ListContent>>()>;

    struct Options {
        QString name; // the page's object name
        QString title;
        bool hideAppBar = false;
        std::optional<QString> loadingNote;
        QString noListMessage;
        NoListForm noListForm = NoListForm::card;
        std::function<void(QObject *context)> search;
        // The favourites' "List View" / "Grid View" toggle, and the form the rows start in.
        bool offerGrid = false;
        bool startInGrid = false;
    };

    LocalListScreen(Options options, Loader loader, QWidget *parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int loads() const { return m_loads; }
    [[nodiscard]] bool hasAppBar() const { return !m_options.hideAppBar; }
    [[nodiscard]] ListEntryView *view() const { return m_view; }
    [[nodiscard]] const Options &options() const { return m_options; }
    // The text the body shows instead of rows (a card's message, a note), empty when rows show.
    [[nodiscard]] QString shownMessage() const;
    [[nodiscard]] bool isGrid() const;
    void setGrid(bool grid);
    // Loads again (the screen coming back into view does this).
    void reload();

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<> run(QPointer<LocalListScreen> self, int generation, Loader loader);
    void showContent(std::optional<ListContent> content);
    void showMessage(QWidget *widget, const QString &message);

    Options m_options;
    Loader m_loader;
    State m_state = State::waiting;
    int m_loads = 0;
    int m_generation = 0;
    bool m_hiddenSinceLoad = false;
    QString m_message;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_rows = nullptr;
    ListEntryView *m_view = nullptr;
    QToolButton *m_toggle = nullptr;
    QLabel *m_noteBelow = nullptr;
    QPointer<QWidget> m_messageWidget;
};
