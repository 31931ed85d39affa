#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>


#include <optional>
#include <utility>
#include <vector>

// What one chart draws, in the terms of its drawing: categories with one or more series of
// values, and for pies the arcs' labels. Views and sample pages fill it; ChartCanvas paints it.
struct ChartPlot {
    enum class Kind { horizontalBars, verticalBars, line, pie };
    Kind kind = Kind::horizontalBars;
    QStringList categories;                  // one per bar group, point or arc
    std::vector<std::vector<double>> series; // series[s][category]
    QStringList seriesNames;
    // Colours per category (one series: each bar, point or arc its own), else per series.
    std::vector<QColor> colors;
    bool colorByCategory = true;
    bool slantedLabels = false;              // category labels at 30 degrees under vertical bars
    // Line charts: the horizontal position of each point (its index when empty) and the text of
    // each tick; a band from..to is drawn behind the line in light grey.
    std::vector<double> xValues;
    QStringList xTickLabels;
    std::optional<std::pair<double, double>> band;
    // Pies: each arc's label, drawn outside the arc; a ring of this width (0: a full pie).
    QStringList arcLabels;
    double arcWidth = 0;
};

// Paints a ChartPlot with QPainter, fast enough for tens of thousands of categories: bars thinner
// than a pixel are still drawn, and only labels that fit are written.
//
// Bar charts show a window of their categories that the user moves: the wheel or a pinch zooms
// around the pointer, a drag pans, a double click shows every bar again. A click (or the arrow keys)
// selects a bar: its name and value are written over the chart, and a zoomed window slides to keep
// it in the middle. Pointing at a bar shows its name and value as a tooltip. Names that do not fit
// beside their bars are shortened or thinned out; the chart then says that zooming shows them.
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(ChartPlot plot, QWidget *parent = nullptr);
    [[nodiscard]] const ChartPlot &plot() const { return m_plot; }
    // Paints into any device (a test or a benchmark draws into an image).
    void paintOn(QPainter &painter, const QRectF &area) const;
    // The font of every text of a chart and its legend.
    [[nodiscard]] static QFont textFont();

    [[nodiscard]] bool isBarChart() const;
    // The window of a bar chart: from category `first` (fractional while panning), `span`
    // categories long. The whole chart when not zoomed.
    [[nodiscard]] double viewFirst() const { return m_first; }
    [[nodiscard]] double viewSpan() const;
    // Zooms by `factor` (above 1: in) keeping the category under `anchor` (0..1 along the window)
    // where it is; at most one category fills the chart, at least the whole chart shows.
    void zoom(double factor, double anchor = 0.5);
    // Moves the window by so many categories (within the chart).
    void pan(double categories);
    void resetView();
    // The bar (or its name) at a point of the widget; absent elsewhere and for other kinds.
    [[nodiscard]] std::optional<int> categoryAt(QPointF point) const;
    // "name: value" of a category, as the tooltip and the selection show it.
    [[nodiscard]] QString barText(int category) const;
    // Selects a bar (-1: none); a zoomed window slides to centre it.
    void select(int category);
    [[nodiscard]] int selected() const { return m_selected; }
    // Whether some names of the shown window are left out or shortened at the current size.
    [[nodiscard]] bool namesCut() const;
    // The text written over the chart: the selected bar's, else the hint when names are cut.
    [[nodiscard]] QString infoText() const;
    static inline const QString kZoomHint = QStringLiteral("Zoom or tap a bar to read its name");

Q_SIGNALS:
    void viewChanged();
    void selectionChanged(int category);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct BarGeometry;
    [[nodiscard]] BarGeometry barGeometry(const QFont &font, const QRectF &area) const;
    [[nodiscard]] bool namesCutIn(const BarGeometry &geometry, const QFont &font) const;
    void setWindow(double first, double span);
    void paintBars(QPainter &painter, const QRectF &area) const;
    void paintLine(QPainter &painter, const QRectF &area) const;
    void paintPie(QPainter &painter, const QRectF &area) const;

    ChartPlot m_plot;
    double m_first = 0;
    double m_span = 0; // 0: the whole chart
    int m_selected = -1;
    std::optional<QPointF> m_pressAt;
    double m_pressFirst = 0;
    bool m_dragged = false;
};

// The numbered legend of line and pie charts: a circle (radius 16) in the item's colour with its
// number, then its label (at most 15 characters), items wrapping left to right 4 apart. Drawn
// rather than built of widgets, so a legend of thousands of items lays out at once.
class ChartLegend : public QWidget {
    Q_OBJECT
public:
    // `colors`: each item's circle; empty gives the numbered palette of getTextColor.
    ChartLegend(QStringList labels, int topInset, std::vector<QColor> colors = {}, QWidget *parent = nullptr);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int count() const { return int(m_labels.size()); }
    [[nodiscard]] QString shownLabel(int index) const;
    // The width an item takes: its circle, a gap and its shown label.
    [[nodiscard]] int itemWidth(int index) const { return m_itemWidths.at(std::size_t(index)); }
    // A label of more than 15 characters shows its first 14.
    [[nodiscard]] static QString legendText(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<QRect> layoutFor(int width) const;

    QStringList m_labels;
    std::vector<QColor> m_colors;
    std::vector<int> m_itemWidths;
    int m_topInset;
    std::vector<QRect> m_rects;
    mutable int m_heightWidth = -1; // the width m_height was counted for
    mutable int m_height = 0;
};
