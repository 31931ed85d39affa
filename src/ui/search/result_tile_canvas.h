#pragma once

#include "core/foundation/value.h"
#include "core/search/result_views.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class QLabel;
class QTextLayout;

// The tiles of a result page, painted: no widget per tile or per text. Tiles stand in columns
// (column h holds the tiles h, h + C, h + 2C, ...), each column stacked on its own. Tiles are laid
// out in order as far as the user has scrolled, once per column width; going back to a width seen
// before reuses what was laid out for it.
//
// Field names and values stay selectable: the tile under the pointer, or the one chosen with the
// keyboard, is shown as a live tile of selectable labels in the same place (copy and select-all
// through the labels' keys, and a field's context menu offers both). Enter moves the keyboard into
// that tile, Escape back to the tiles. Assistive tools see the canvas as a list of its tiles.
class ResultTileCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    ResultTileCanvas(std::vector<Value> tiles, const ResultViews::RowSelection *selection, QWidget *parent = nullptr);
    ~ResultTileCanvas() override;

    // The fill of a selected result, in the tiles and in the list view's cards alike.
    static inline const QColor selectedFill = QColor::fromRgba(0xFFBFE6C0);

    [[nodiscard]] const std::vector<Value> &tiles() const { return m_tiles; }
    [[nodiscard]] int columnCount() const;
    // Tiles laid out at the current width (a prefix of the tiles: those in or above the sight).
    [[nodiscard]] int laidOutTiles() const;
    // Where a tile stands in the viewport (scrolled), laying out up to it; empty for a tile that
    // does not exist.
    [[nodiscard]] QRect tileRect(int index);
    // The tile at a point of the viewport, or -1.
    [[nodiscard]] int tileAt(QPoint viewportPos);
    // The texts a tile shows (title first, then each field's name and value), as painted.
    [[nodiscard]] QStringList tileTexts(int index);
    // A tile's texts in one line for assistive tools ("Tile 5 of 10: title; name: value; ...").
    [[nodiscard]] QString tileDescription(int index);
    // The tile as an item of the canvas's accessible list.
    [[nodiscard]] QAccessibleInterface *accessibleTile(int index);
    // The colour a tile is painted in.
    [[nodiscard]] QColor tileBackground(int index) const;

    // The tile the keyboard is on (-1: none yet) and the one shown live (-1: none).
    [[nodiscard]] int currentTile() const { return m_current; }
    void setCurrentTile(int index);
    [[nodiscard]] int liveTile() const { return m_liveIndex; }
    [[nodiscard]] QWidget *liveTileWidget() const { return m_live; }
    // Shows a tile live (selectable labels over it); -1 goes back to painting only.
    void showLive(int index);
    // The colour between the tiles (the window colour unless set): painted, so that a scroll step
    // moves what is shown and paints only what came into sight.
    void setBackdrop(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One text of a laid-out tile: where it stands in the tile and, when it wraps, its lines.
    struct Text {
        QRect rect;
        QString text;
        std::shared_ptr<QTextLayout> wrapped;
    };
    struct FieldRow {
        Text name;
        QString fullName;
        Text value;
    };
    struct TileLayout {
        int height = 0;
        Text title;
        std::vector<FieldRow> fields;
    };
    // The tiles laid out for one width of the viewport.
    struct Geometry {
        int viewportWidth = 0;
        int columns = 1;
        int columnWidth = 0;
        std::vector<TileLayout> layouts; // tiles 0 .. size()-1, in order
        std::vector<int> tops;           // each laid-out tile's top in the content
        std::vector<int> columnBottoms;  // where the next tile of each column would start
        long long heightSum = 0;
    };

    Geometry &geometry();
    [[nodiscard]] const Geometry *currentGeometry() const;
    void useWidth(int viewportWidth);
    void layOutNext(Geometry &g);
    // The roads a user's input takes lay out at most kTilesPerTurn tiles in one turn of the event
    // loop: a jump far ahead (the scroll bar dragged to the end, End, a resize down there) is laid
    // out over several turns, painting what is ready meanwhile. Both answer whether they got there.
    bool layOutTo(int contentBottom);
    bool layOutTowards(int index);
    [[nodiscard]] bool mayLayOutMore();
    void continueLayout();
    // Lays out through a tile at once: for what asks about one tile (its place, its texts).
    void layOutThrough(int index);
    [[nodiscard]] TileLayout layOut(int index, int columnWidth) const;
    [[nodiscard]] Text text(const QString &s, const QFont &font, const QRect &at) const;
    [[nodiscard]] int contentHeight() const;
    void updateScrollRange();
    [[nodiscard]] QRect contentRect(int index) const;
    void paintTile(QPainter &painter, int index, QPoint at, bool withTexts) const;
    void ensureVisible(int index);
    void placeLive();
    void describeCurrent();
    void moveCurrent(int to);
    [[nodiscard]] int firstInSight() const;
    bool forwardToLive(QMouseEvent *event);
    [[nodiscard]] QLabel *liveLabelAt(QPoint viewportPos) const;

    std::vector<Value> m_tiles;
    const ResultViews::RowSelection *m_selection;
    std::vector<std::unique_ptr<Geometry>> m_geometries; // most recent first
    QFont m_titleFont, m_nameFont, m_valueFont;
    QColor m_backdrop;
    int m_current = -1;
    int m_liveIndex = -1;
    QPointer<QWidget> m_live;
    // The label a press on a painted tile went to: the drag that follows selects its text.
    QPointer<QWidget> m_pressTarget;
    bool m_forwarding = false;
    QHash<int, QAccessible::Id> m_accessibleTiles;
    // A tile to bring into sight (to the top: a resize keeping the first tile in sight) once laid out.
    struct Reveal {
        int index = -1;
        bool atTop = false;
    };
    Reveal m_reveal;
    int m_turnBudget;
    QTimer m_nextTurn; // gives the budget back at the next turn
    bool m_behind = false;     // the budget ran out before the layout got where it was asked
};
