#pragma once

#include "core/search/result_row_actions.h"
#include "core/search/result_views.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <utility>

#include <functional>
#include <memory>

class FormHeaderBloc;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class CardColumn;
class ResultTileCanvas;
class SearchResult;

// What a view hands back to the result screen.
struct ResultViewHooks {
    // A row action other than selecting: the screen runs it (navigate false: the wide list keeps
    // the form beside the rows).
    std::function<void(FormAction action, Value row, int index, bool navigate)> rowAction;
    // The selected rows to a post target (its address and path code).
    std::function<void(QString postPath, QString postCode)> post;
};

// The "Select Action" drop-down of the post targets of an entity; absent (null) when it has none.
// Choosing a target with no row selected only says how to select rows.
[[nodiscard]] QWidget *makePostActionChooser(const std::shared_ptr<EntityDefinition> &definition,
                                             const ResultViews::RowSelection *selection, ResultViewHooks hooks,
                                             QWidget *parent);

// Every row of a page as an expandable card: a title of up to two short values, all fields in
// the body, the row's action menu in front. Cards are made, measured and placed only near the sight
// (CardColumn), and a card makes its body when it is first opened. Wider than 900 the cards stand in a 400-wide column
// beside a panel that shows the form of the row last acted on.
class ResultListView : public QWidget {
    Q_OBJECT
public:
    ResultListView(std::shared_ptr<SearchResult> page, ResultRowSettings settings, ResultViewHooks hooks,
                   ResultViews::RowSelection *selection, QWidget *parent = nullptr);

    // Cards made so far: those that came near the sight.
    [[nodiscard]] int builtCards() const;
    [[nodiscard]] bool isWide() const { return m_wide; }
    // Shows a form in the side panel (wide layout); the view owns it. Its controller is asked to
    // read the form again when the result column is hidden or shown, so it fits the new width.
    void showPanelForm(QWidget *form, std::shared_ptr<FormHeaderBloc> bloc = nullptr);
    // The form shown in the side panel and its controller, taken out of the panel (which shows
    // "No element selected" again); a null form when none is shown.
    [[nodiscard]] std::pair<QWidget *, std::shared_ptr<FormHeaderBloc>> takePanelForm();
    // Repaints the cards' selection marks.
    void refreshSelection();
    // A choice from a row's menu, as the menu hands it (tests call it directly).
    void chooseForRow(int index, int choice, FormAction action);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutForWidth();
    QWidget *makeCard(int index);
    void toggleColumn();

    std::shared_ptr<SearchResult> m_page;
    ResultRowSettings m_settings;
    ResultViewHooks m_hooks;
    ResultViews::RowSelection *m_selection;
    QScrollArea *m_scroll = nullptr;
    CardColumn *m_column = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QPointer<QWidget> m_panelForm;
    std::shared_ptr<FormHeaderBloc> m_panelBloc;
    QLabel *m_placeholder = nullptr;
    QToolButton *m_divider = nullptr;
    bool m_wide = false;
    bool m_columnVisible = true;
};

// The rows of a page as always-open tiles in columns of about 400 (one plain column below 440),
// regrouped first when the rows are one row per attribute. The tiles are painted
// (ResultTileCanvas), laid out as the user scrolls to them.
class ResultTileView : public QWidget {
    Q_OBJECT
public:
    ResultTileView(std::shared_ptr<SearchResult> page, ResultRowSettings settings, ResultViewHooks hooks,
                   ResultViews::RowSelection *selection, QWidget *parent = nullptr);

    // Tiles laid out so far at the current width (those in or above the sight).
    [[nodiscard]] int laidOutTiles() const;
    [[nodiscard]] int columnCount() const;
    [[nodiscard]] const std::vector<Value> &tiles() const;
    // The colour the tiles stand on (the screen's body colour).
    void setBackdrop(QColor color);
    // The painted tiles; null when the page has no items.
    [[nodiscard]] ResultTileCanvas *canvas() const { return m_canvas; }

private:
    ResultTileCanvas *m_canvas = nullptr;
};
