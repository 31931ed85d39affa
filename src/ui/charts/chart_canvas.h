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
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(ChartPlot plot, QWidget *parent = nullptr);
    [[nodiscard]] const ChartPlot &plot() const { return m_plot; }
    // Paints into any device (a test or a benchmark draws into an image).
    void paintOn(QPainter &painter, const QRectF &area) const;
    // The font of every text of a chart and its legend.
    [[nodiscard]] static QFont textFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBars(QPainter &painter, const QRectF &area) const;
    void paintLine(QPainter &painter, const QRectF &area) const;
    void paintPie(QPainter &painter, const QRectF &area) const;

    ChartPlot m_plot;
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
