#include "ui/search/result_tile_canvas.h"

#include "core/shell/common_utils_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

constexpr int kColumnWidth = 400;   // a column per 400 of width ...
constexpr int kOneColumnBelow = 440; // ... and one plain column below 440
constexpr int kGap = 8;              // between tiles and between columns
constexpr int kPadX = 10;
constexpr int kPadTop = 6;
constexpr int kPadBottom = 8;
constexpr int kRowGap = 3;
constexpr int kNameValueGap = 6;
constexpr int kKeptWidths = 3;
// Tiles of six fields: 20-50 ms of layout, quiet machine to busy.
constexpr int kTilesPerTurn = 1000;
const QColor kBorder = QColor(0xB0, 0xBE, 0xC5);
const QColor kTitleColor = QColor(0x26, 0x32, 0x38);
const QColor kNameColor = QColor(0x45, 0x5A, 0x64);
const QColor kValueColor = QColor(0x21, 0x21, 0x21);

QFont sized(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// The live form of a tile: its box painted as the canvas paints it, its texts as labels placed
// where the canvas paints them.
// The live tile ends the way of a mouse press: a press its labels do not take (a title, an empty
// value, a right button) stops here. Passed on, it would reach the canvas again, which hands the
// presses on a tile to the label under them: the two would hand it back and forth without end.
class LiveTile : public QWidget {
public:
    LiveTile(std::function<void(QPainter &)> paintBox, QWidget *parent) : QWidget(parent), m_paintBox(std::move(paintBox)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paintBox(painter);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move without a button goes on to the canvas, which follows the pointer across tiles.
        event->setAccepted(event->buttons() != Qt::NoButton);
    }

private:
    std::function<void(QPainter &)> m_paintBox;
};

QLabel *liveText(const QString &text, const QFont &font, QColor color, const QRect &rect, bool wrap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setGeometry(rect);
    return label;
}

// A tile as assistive tools see it: a list item named by its texts, where it is painted.
class TileAccessible : public QAccessibleInterface {
public:
    TileAccessible(ResultTileCanvas *canvas, int index) : m_canvas(canvas), m_index(index) {}
    [[nodiscard]] int index() const { return m_index; }

    bool isValid() const override { return m_canvas && m_index < static_cast<int>(m_canvas->tiles().size()); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return m_canvas && t == QAccessible::Name ? m_canvas->tileDescription(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_canvas)
            return {};
        const QRect at = m_canvas->tileRect(m_index);
        return {m_canvas->viewport()->mapToGlobal(at.topLeft()), at.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (!m_canvas)
            return state;
        state.focused = m_canvas->hasFocus() && m_canvas->currentTile() == m_index;
        state.offscreen = !m_canvas->tileRect(m_index).intersects(m_canvas->viewport()->rect());
        return state;
    }

private:
    QPointer<ResultTileCanvas> m_canvas;
    int m_index;
};

// The canvas as a list whose items are its tiles.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(ResultTileCanvas *canvas) : QAccessibleWidget(canvas, QAccessible::List) {}
    int childCount() const override { return static_cast<int>(canvas()->tiles().size()); }
    QAccessibleInterface *child(int index) const override { return canvas()->accessibleTile(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *tile = dynamic_cast<const TileAccessible *>(child);
        return tile ? tile->index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return child(canvas()->tileAt(canvas()->viewport()->mapFromGlobal(QPoint(x, y))));
    }

private:
    [[nodiscard]] ResultTileCanvas *canvas() const { return static_cast<ResultTileCanvas *>(widget()); }
};

QAccessibleInterface *canvasAccessible(const QString &, QObject *object)
{
    auto *canvas = qobject_cast<ResultTileCanvas *>(object);
    return canvas ? new CanvasAccessible(canvas) : nullptr;
}

} // namespace

ResultTileCanvas::ResultTileCanvas(std::vector<Value> tiles, const ResultViews::RowSelection *selection, QWidget *parent)
    : QAbstractScrollArea(parent), m_tiles(std::move(tiles)), m_selection(selection), m_turnBudget(kTilesPerTurn)
{
    setObjectName(QStringLiteral("resultTiles"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas paints every pixel of its viewport: a see-through one made each scroll step
    // repaint the whole window behind it.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setBackdrop(palette().color(QPalette::Window));
    viewport()->setMouseTracking(true);
    m_titleFont = sized(font(), 14, QFont::DemiBold);
    m_nameFont = sized(font(), 12, QFont::Normal);
    m_valueFont = sized(font(), 13, QFont::Normal);
    verticalScrollBar()->setSingleStep(30);
    // A timer, not a queued call: it fires once the window has handled what waited meanwhile
    // (input, paints), where a queued call would run in the same turn as the layout before it.
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, [this] {
        m_turnBudget = kTilesPerTurn;
        if (m_behind)
            continueLayout();
    });
    static const bool accessible = (QAccessible::installFactory(canvasAccessible), true);
    (void)accessible;
    setAccessibleName(QStringLiteral("Result tiles"));
    setAccessibleDescription(QStringLiteral("%1 tiles").arg(m_tiles.size()));
}

ResultTileCanvas::~ResultTileCanvas()
{
    // Its labels report to this canvas: they go while it is still whole.
    delete m_live.data();
    for (const QAccessible::Id id : std::as_const(m_accessibleTiles))
        QAccessible::deleteAccessibleInterface(id);
}

// ---- Layout --------------------------------------------------------------------------------

int ResultTileCanvas::columnCount() const
{
    // Counted by the width of the view around the tiles, as the screen's width counts them.
    const int w = parentWidget() ? parentWidget()->width() : width();
    return w >= kOneColumnBelow ? std::max(1, w / kColumnWidth) : 1;
}

ResultTileCanvas::Geometry &ResultTileCanvas::geometry()
{
    const int w = viewport()->width();
    const int columns = columnCount();
    if (m_geometries.empty() || m_geometries.front()->viewportWidth != w || m_geometries.front()->columns != columns)
        useWidth(w);
    return *m_geometries.front();
}

const ResultTileCanvas::Geometry *ResultTileCanvas::currentGeometry() const
{
    return m_geometries.empty() ? nullptr : m_geometries.front().get();
}

void ResultTileCanvas::useWidth(int viewportWidth)
{
    const int columns = columnCount();
    const auto same = [&](const std::unique_ptr<Geometry> &g) {
        return g->viewportWidth == viewportWidth && g->columns == columns;
    };
    auto found = std::find_if(m_geometries.begin(), m_geometries.end(), same);
    if (found != m_geometries.end()) {
        std::rotate(m_geometries.begin(), found, found + 1);
        return;
    }
    auto g = std::make_unique<Geometry>();
    g->viewportWidth = viewportWidth;
    g->columns = columns;
    g->columnWidth = std::max(120, (viewportWidth - kGap * (columns - 1)) / columns);
    g->columnBottoms.assign(static_cast<size_t>(columns), 0);
    m_geometries.insert(m_geometries.begin(), std::move(g));
    if (m_geometries.size() > kKeptWidths)
        m_geometries.pop_back();
}

ResultTileCanvas::Text ResultTileCanvas::text(const QString &s, const QFont &font, const QRect &at) const
{
    Text t{.rect = at, .text = s, .wrapped = nullptr};
    const QFontMetrics metrics(font);
    const bool breaks = s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    // Most texts fit one line: a measure of their width is all they cost.
    if (!breaks && metrics.horizontalAdvance(s) <= at.width()) {
        t.rect.setHeight(metrics.height());
        return t;
    }
    QString shown = s;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(shown, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(at.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    t.rect.setHeight(std::max(metrics.height(), static_cast<int>(std::ceil(y))));
    t.wrapped = std::move(layout);
    return t;
}

ResultTileCanvas::TileLayout ResultTileCanvas::layOut(int index, int columnWidth) const
{
    const ResultViews::TileContent content = ResultViews::tileContent(m_tiles[static_cast<size_t>(index)]);
    TileLayout tile;
    const int inner = std::max(40, columnWidth - 2 * kPadX);
    int y = kPadTop;
    if (!content.title.isEmpty()) {
        tile.title = text(content.title, m_titleFont, QRect(kPadX, y, inner, 0));
        y += tile.title.rect.height() + kRowGap;
    }
    // A field name stays on one line, shortened when it does not fit (the whole name shows as its
    // tooltip); only values wrap.
    const int nameWidth = std::min(160, std::max(90, columnWidth / 3));
    const int valueX = kPadX + nameWidth + kNameValueGap;
    const int valueWidth = std::max(40, columnWidth - kPadX - valueX);
    const QFontMetrics names(m_nameFont);
    const QFontMetrics values(m_valueFont);
    const int nameDrop = std::max(0, values.ascent() - names.ascent()); // first lines share a baseline
    tile.fields.reserve(content.fields.size());
    for (const auto &[name, value] : content.fields) {
        FieldRow row;
        row.fullName = name;
        const QString shownName = names.horizontalAdvance(name) <= nameWidth
                                      ? name
                                      : names.elidedText(name, Qt::ElideRight, nameWidth);
        row.name = Text{.rect = QRect(kPadX, y + nameDrop, nameWidth, names.height()), .text = shownName, .wrapped = nullptr};
        row.value = text(value, m_valueFont, QRect(valueX, y, valueWidth, 0));
        y += std::max(nameDrop + names.height(), row.value.rect.height()) + kRowGap;
        tile.fields.push_back(std::move(row));
    }
    tile.height = y - kRowGap + kPadBottom;
    return tile;
}

void ResultTileCanvas::layOutNext(Geometry &g)
{
    const int index = static_cast<int>(g.layouts.size());
    int &bottom = g.columnBottoms[static_cast<size_t>(index % g.columns)];
    g.layouts.push_back(layOut(index, g.columnWidth));
    g.tops.push_back(bottom);
    bottom += g.layouts.back().height + kGap;
    g.heightSum += g.layouts.back().height;
}

bool ResultTileCanvas::mayLayOutMore()
{
    if (!m_nextTurn.isActive())
        m_nextTurn.start();
    if (m_turnBudget == 0) {
        m_behind = true;
        return false;
    }
    --m_turnBudget;
    return true;
}

bool ResultTileCanvas::layOutTo(int contentBottom)
{
    Geometry &g = geometry();
    const auto count = m_tiles.size();
    while (g.layouts.size() < count && *std::min_element(g.columnBottoms.begin(), g.columnBottoms.end()) <= contentBottom) {
        if (!mayLayOutMore())
            return false;
        layOutNext(g);
    }
    return true;
}

bool ResultTileCanvas::layOutTowards(int index)
{
    Geometry &g = geometry();
    const int last = std::min(index, static_cast<int>(m_tiles.size()) - 1);
    while (static_cast<int>(g.layouts.size()) <= last) {
        if (!mayLayOutMore())
            return false;
        layOutNext(g);
    }
    return true;
}

void ResultTileCanvas::continueLayout()
{
    m_behind = false;
    QScrollBar *bar = verticalScrollBar();
    // A view at the end (the bar dragged there) stays at the end as the estimate gets exact.
    const bool atEnd = m_reveal.index < 0 && bar->value() > 0 && bar->value() == bar->maximum();
    if (m_reveal.index >= 0) {
        if (layOutTowards(m_reveal.index)) {
            const Reveal reveal = std::exchange(m_reveal, Reveal{});
            updateScrollRange();
            if (reveal.atTop)
                bar->setValue(contentRect(reveal.index).top());
            else
                ensureVisible(reveal.index);
        }
    } else {
        (void)layOutTo(bar->value() + viewport()->height());
    }
    updateScrollRange();
    if (atEnd)
        bar->setValue(bar->maximum());
    placeLive();
    viewport()->update();
}

void ResultTileCanvas::layOutThrough(int index)
{
    Geometry &g = geometry();
    const int last = std::min(index, static_cast<int>(m_tiles.size()) - 1);
    while (static_cast<int>(g.layouts.size()) <= last)
        layOutNext(g);
}

int ResultTileCanvas::laidOutTiles() const
{
    const Geometry *g = currentGeometry();
    return g ? static_cast<int>(g->layouts.size()) : 0;
}

int ResultTileCanvas::contentHeight() const
{
    const Geometry *g = currentGeometry();
    if (!g || m_tiles.empty())
        return 0;
    const int count = static_cast<int>(m_tiles.size());
    const int done = static_cast<int>(g->layouts.size());
    // Tiles not laid out yet count as tall as the average of those that are (one line per field
    // before any is): the scroll bar's length is an estimate until the end has been reached.
    const double average = done > 0 ? static_cast<double>(g->heightSum) / done
                                    : kPadTop + kPadBottom + QFontMetrics(m_valueFont).height() * 4;
    int tallest = 0;
    for (int h = 0; h < g->columns; ++h) {
        // Tiles of column h from `done` on: h, h + C, ... below count.
        const int first = done + ((h - done % g->columns) + g->columns) % g->columns;
        const int remaining = first < count ? (count - 1 - first) / g->columns + 1 : 0;
        const double bottom = g->columnBottoms[static_cast<size_t>(h)] + remaining * (average + kGap);
        tallest = std::max(tallest, static_cast<int>(std::ceil(bottom)));
    }
    return std::max(0, tallest - kGap);
}

void ResultTileCanvas::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

QRect ResultTileCanvas::contentRect(int index) const
{
    const Geometry *g = currentGeometry();
    if (!g || index < 0 || index >= static_cast<int>(g->layouts.size()))
        return {};
    const int x = (index % g->columns) * (g->columnWidth + kGap);
    return {x, g->tops[static_cast<size_t>(index)], g->columnWidth, g->layouts[static_cast<size_t>(index)].height};
}

QRect ResultTileCanvas::tileRect(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return {};
    layOutThrough(index);
    return contentRect(index).translated(0, -verticalScrollBar()->value());
}

int ResultTileCanvas::tileAt(QPoint viewportPos)
{
    const Geometry &g = geometry();
    const int column = viewportPos.x() / (g.columnWidth + kGap);
    if (column < 0 || column >= g.columns || viewportPos.x() < 0)
        return -1;
    const int y = viewportPos.y() + verticalScrollBar()->value();
    (void)layOutTo(y);
    for (int i = column; i < static_cast<int>(g.layouts.size()); i += g.columns) {
        if (contentRect(i).contains(viewportPos.x(), y))
            return i;
        if (g.tops[static_cast<size_t>(i)] > y)
            break;
    }
    return -1;
}

QStringList ResultTileCanvas::tileTexts(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return {};
    layOutThrough(index);
    const TileLayout &tile = geometry().layouts[static_cast<size_t>(index)];
    QStringList texts;
    if (!tile.title.text.isEmpty())
        texts << tile.title.text;
    for (const FieldRow &row : tile.fields)
        texts << row.name.text << row.value.text;
    return texts;
}

QColor ResultTileCanvas::tileBackground(int index) const
{
    if (m_selection && m_selection->contains(index))
        return ResultTileCanvas::selectedFill;
    // The row's colour as a pale tint, so dark text stays readable on every tile.
    const QColor tint = shell::getTextColor(index + 100);
    return QColor::fromHslF(std::max(0.0f, tint.hslHueF()), 0.45f, 0.92f);
}

// ---- Painting ------------------------------------------------------------------------------

void ResultTileCanvas::paintTile(QPainter &painter, int index, QPoint at, bool withTexts) const
{
    const Geometry *g = currentGeometry();
    const TileLayout &tile = g->layouts[static_cast<size_t>(index)];
    const QRectF box(at.x() + 0.5, at.y() + 0.5, g->columnWidth - 1, tile.height - 1);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = index == m_current && hasFocus();
    painter.setPen(focused ? QPen(palette().color(QPalette::Highlight), 2) : QPen(kBorder));
    painter.setBrush(tileBackground(index));
    painter.drawRoundedRect(focused ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, 6, 6);
    if (!withTexts)
        return;
    const auto draw = [&](const Text &t, const QFont &font, QColor color) {
        if (t.text.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(color);
        const QPoint origin = at + t.rect.topLeft();
        if (t.wrapped)
            t.wrapped->draw(&painter, origin);
        else
            painter.drawText(QPointF(origin.x(), origin.y() + QFontMetrics(font).ascent()), t.text);
    };
    draw(tile.title, m_titleFont, kTitleColor);
    for (const FieldRow &row : tile.fields) {
        draw(row.name, m_nameFont, kNameColor);
        draw(row.value, m_valueFont, kValueColor);
    }
}

void ResultTileCanvas::paintEvent(QPaintEvent *event)
{
    const int top = verticalScrollBar()->value();
    const QRect area = event->rect();
    (void)layOutTo(top + area.bottom());
    const Geometry &g = geometry();
    QPainter painter(viewport());
    painter.fillRect(area, m_backdrop);
    const int done = static_cast<int>(g.layouts.size());
    for (int h = 0; h < g.columns && h < done; ++h) {
        // The column's tiles stand in order of their tops: find the first one reaching the area.
        const int inColumn = (done - 1 - h) / g.columns + 1;
        int lo = 0;
        int hi = inColumn;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int i = h + mid * g.columns;
            if (g.tops[static_cast<size_t>(i)] + g.layouts[static_cast<size_t>(i)].height < top + area.top())
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int k = lo; k < inColumn; ++k) {
            const int i = h + k * g.columns;
            const QRect r = contentRect(i).translated(0, -top);
            if (r.top() > area.bottom())
                break;
            if (i == m_liveIndex && m_live)
                continue; // the live tile paints itself
            paintTile(painter, i, r.topLeft(), true);
        }
    }
    // Tiles laid out for this paint change the scroll bar's estimate: it follows once the paint is over.
    if (verticalScrollBar()->maximum() != std::max(0, contentHeight() - viewport()->height()))
        QMetaObject::invokeMethod(this, [this] { updateScrollRange(); }, Qt::QueuedConnection);
}

void ResultTileCanvas::resizeEvent(QResizeEvent *event)
{
    // Keep the first tile in sight where it was (or the one still waiting to come back to the top);
    // the new width is laid out as far as it shows.
    const int anchor = m_reveal.atTop ? m_reveal.index : verticalScrollBar()->value() > 0 ? firstInSight() : -1;
    QAbstractScrollArea::resizeEvent(event);
    (void)geometry();
    m_reveal = {};
    if (anchor >= 0 && !layOutTowards(anchor)) {
        // Far down: the anchor is brought back to the top once the new width reaches it.
        m_reveal = {.index = anchor, .atTop = true};
        updateScrollRange();
        placeLive();
        viewport()->update();
        return;
    }
    (void)layOutTo((anchor >= 0 ? contentRect(anchor).top() : verticalScrollBar()->value()) + viewport()->height());
    updateScrollRange();
    if (anchor >= 0)
        verticalScrollBar()->setValue(contentRect(anchor).top());
    placeLive();
    viewport()->update();
}

void ResultTileCanvas::scrollContentsBy(int dx, int dy)
{
    (void)layOutTo(verticalScrollBar()->value() + viewport()->height());
    updateScrollRange();
    // Moves what is shown (the live tile with it) and paints only the strip that came into sight.
    viewport()->scroll(dx, dy);
    placeLive();
}

void ResultTileCanvas::setBackdrop(QColor color)
{
    m_backdrop = color;
    // A flat bar on the backdrop, its handle in one opaque colour: the platform's bar painted a
    // gradient the whole height of the view at every step, the larger part of a step's time.
    const QColor toward = color.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    const QColor handle = QColor::fromRgbF(color.redF() * 0.6f + toward.redF() * 0.4f, color.greenF() * 0.6f + toward.greenF() * 0.4f,
                                           color.blueF() * 0.6f + toward.blueF() * 0.4f);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 32px; margin: 0 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(color.name(), handle.name()));
    viewport()->update();
}

// ---- The live tile -------------------------------------------------------------------------

void ResultTileCanvas::showLive(int index)
{
    if (index == m_liveIndex && m_live)
        return;
    if (m_live) {
        const bool hadFocus = m_live->isAncestorOf(QApplication::focusWidget());
        QWidget *old = m_live;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
        if (hadFocus)
            setFocus();
        viewport()->update(contentRect(m_liveIndex).translated(0, -verticalScrollBar()->value()));
    }
    m_live = nullptr;
    m_liveIndex = -1;
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return;
    const QRect at = tileRect(index);
    const TileLayout &tile = geometry().layouts[static_cast<size_t>(index)];
    auto *live = new LiveTile([this, index](QPainter &painter) { paintTile(painter, index, QPoint(0, 0), false); }, viewport());
    live->setObjectName(QStringLiteral("resultTileLive"));
    live->setGeometry(at);
    live->installEventFilter(this);
    if (!tile.title.text.isEmpty()) {
        QLabel *title = liveText(tile.title.text, m_titleFont, kTitleColor, tile.title.rect, true, live);
        title->setObjectName(QStringLiteral("resultTileTitle"));
    }
    for (const FieldRow &row : tile.fields) {
        QLabel *name = liveText(row.name.text, m_nameFont, kNameColor, row.name.rect, false, live);
        name->setObjectName(QStringLiteral("resultTileFieldName"));
        name->setToolTip(row.fullName);
        QLabel *value = liveText(row.value.text, m_valueFont, kValueColor, row.value.rect, true, live);
        value->setObjectName(QStringLiteral("resultTileFieldValue"));
        for (QLabel *label : {name, value}) {
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            // The field's menu is the canvas's own ("Copy", "Select All"), not the label's.
            label->setContextMenuPolicy(Qt::NoContextMenu);
            label->installEventFilter(this);
        }
    }
    m_live = live;
    m_liveIndex = index;
    live->show();
}

void ResultTileCanvas::placeLive()
{
    if (!m_live)
        return;
    const QRect at = contentRect(m_liveIndex).translated(0, -verticalScrollBar()->value());
    const bool holdsFocus = m_live->isAncestorOf(QApplication::focusWidget());
    if (at.isEmpty() || (!at.intersects(viewport()->rect()) && !holdsFocus)) {
        showLive(-1);
        return;
    }
    if (at.size() != m_live->size()) {
        // Laid out at another width: made again for it.
        const int index = m_liveIndex;
        showLive(-1);
        showLive(index);
        if (holdsFocus)
            if (auto *first = m_live->findChild<QLabel *>(QStringLiteral("resultTileFieldValue")))
                first->setFocus();
        return;
    }
    m_live->move(at.topLeft());
}

namespace {
bool holdsSelection(const QWidget *live)
{
    if (!live)
        return false;
    if (live->isAncestorOf(QApplication::focusWidget()))
        return true;
    const auto labels = live->findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [](const QLabel *l) { return l->hasSelectedText(); });
}
} // namespace

void ResultTileCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (forwardToLive(event))
        return;
    // The tile under the pointer turns live, so a press lands on its labels; a tile whose text
    // the user selected stays live until another one is pressed.
    if (!(event->buttons() & Qt::LeftButton) && !holdsSelection(m_live)) {
        const int index = tileAt(event->position().toPoint());
        if (index >= 0)
            showLive(index);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ResultTileCanvas::mousePressEvent(QMouseEvent *event)
{
    const int index = tileAt(event->position().toPoint());
    if (index < 0) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setCurrentTile(index);
    showLive(index);
    // The press begins a selection in the label under it, as if the tile had been live already;
    // the label takes the keyboard, so the copy keys reach it.
    m_pressTarget = liveLabelAt(event->position().toPoint());
    if (m_pressTarget)
        m_pressTarget->setFocus(Qt::MouseFocusReason);
    else
        setFocus(Qt::MouseFocusReason);
    if (!forwardToLive(event))
        event->accept();
}

void ResultTileCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const bool forwarded = forwardToLive(event);
    m_pressTarget = nullptr;
    if (!forwarded)
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void ResultTileCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!forwardToLive(event))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

QLabel *ResultTileCanvas::liveLabelAt(QPoint viewportPos) const
{
    return m_live ? qobject_cast<QLabel *>(m_live->childAt(viewportPos - m_live->pos())) : nullptr;
}

void ResultTileCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // A field's menu: copy (the selected part, or the whole text when nothing is selected) and
    // select all. A label has no menu of its own for plain text.
    const int index = tileAt(event->pos());
    if (index < 0) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    showLive(index);
    const QPointer<QLabel> label = liveLabelAt(event->pos());
    event->accept();
    if (!label || !(label->textInteractionFlags() & Qt::TextSelectableByMouse))
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("resultTileMenu"));
    connect(menu.addAction(QStringLiteral("Copy")), &QAction::triggered, this, [label] {
        if (label)
            QGuiApplication::clipboard()->setText(label->hasSelectedText() ? label->selectedText() : label->text());
    });
    connect(menu.addAction(QStringLiteral("Select All")), &QAction::triggered, this, [label] {
        if (!label)
            return;
        label->setSelection(0, static_cast<int>(label->text().size()));
        label->setFocus(Qt::PopupFocusReason);
    });
    menu.exec(event->globalPos());
}

bool ResultTileCanvas::forwardToLive(QMouseEvent *event)
{
    // An event handed to the label that comes back here is not handed on a second time.
    if (!m_pressTarget || m_forwarding)
        return false;
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    const QPointF local = m_pressTarget->mapFrom(viewport(), event->position());
    QMouseEvent forwarded(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(m_pressTarget, &forwarded);
    event->accept();
    return true;
}

bool ResultTileCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (m_live && watched != this && (watched == m_live || m_live->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
            if (m_current != m_liveIndex)
                setCurrentTile(m_liveIndex);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool ResultTileCanvas::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A painted field name tells its whole name, as the live one does.
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = tileAt(help->pos());
        if (index >= 0) {
            const QRect at = contentRect(index).translated(0, -verticalScrollBar()->value());
            for (const FieldRow &row : geometry().layouts[static_cast<size_t>(index)].fields) {
                if (row.name.rect.translated(at.topLeft()).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), row.fullName, viewport());
                    return true;
                }
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- Keyboard and accessibility ------------------------------------------------------------

void ResultTileCanvas::setCurrentTile(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()) || index == m_current)
        return;
    const int top = verticalScrollBar()->value();
    if (m_current >= 0)
        viewport()->update(contentRect(m_current).translated(0, -top));
    m_current = index;
    ensureVisible(index);
    viewport()->update(contentRect(index).translated(0, -verticalScrollBar()->value()));
    if (m_live && m_liveIndex == index)
        m_live->update();
    describeCurrent();
}

void ResultTileCanvas::ensureVisible(int index)
{
    if (!layOutTowards(index)) {
        m_reveal = {.index = index, .atTop = false};
        return;
    }
    const QRect r = contentRect(index);
    QScrollBar *bar = verticalScrollBar();
    updateScrollRange();
    if (r.top() < bar->value())
        bar->setValue(r.top());
    else if (r.bottom() > bar->value() + viewport()->height())
        bar->setValue(std::min(r.top(), r.bottom() - viewport()->height() + 1));
}

QString ResultTileCanvas::tileDescription(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return {};
    // The texts as laid out, without laying the tile out: the keyboard may be on a tile far ahead.
    const ResultViews::TileContent content = ResultViews::tileContent(m_tiles[static_cast<size_t>(index)]);
    QStringList parts;
    if (!content.title.isEmpty())
        parts << content.title;
    for (const auto &[name, value] : content.fields)
        parts << name + QStringLiteral(": ") + value;
    return QStringLiteral("Tile %1 of %2: ").arg(index + 1).arg(m_tiles.size()) + parts.join(QStringLiteral("; "));
}

void ResultTileCanvas::describeCurrent()
{
    const QString description = m_current >= 0 ? tileDescription(m_current) : QStringLiteral("%1 tiles").arg(m_tiles.size());
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
    if (m_current >= 0 && hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(m_current);
        QAccessible::updateAccessibility(&focus);
    }
}

QAccessibleInterface *ResultTileCanvas::accessibleTile(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return nullptr;
    if (const auto known = m_accessibleTiles.find(index); known != m_accessibleTiles.end())
        return QAccessible::accessibleInterface(*known);
    auto *tile = new TileAccessible(this, index);
    m_accessibleTiles.insert(index, QAccessible::registerAccessibleInterface(tile));
    return tile;
}

int ResultTileCanvas::firstInSight() const
{
    const Geometry *g = currentGeometry();
    if (!g)
        return -1;
    const int top = verticalScrollBar()->value();
    for (int i = 0; i < static_cast<int>(g->layouts.size()); ++i) {
        if (g->tops[static_cast<size_t>(i)] + g->layouts[static_cast<size_t>(i)].height > top)
            return i;
    }
    return -1;
}

void ResultTileCanvas::moveCurrent(int to)
{
    const int count = static_cast<int>(m_tiles.size());
    if (count == 0)
        return;
    setCurrentTile(std::clamp(to, 0, count - 1));
}

void ResultTileCanvas::keyPressEvent(QKeyEvent *event)
{
    const int count = static_cast<int>(m_tiles.size());
    const int columns = geometry().columns;
    if (m_current < 0 && count > 0) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // The keyboard starts on the first tile in sight.
            setCurrentTile(std::max(0, firstInSight()));
            event->accept();
            return;
        }
        default:
            break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Left: moveCurrent(m_current - 1); break;
    case Qt::Key_Right: moveCurrent(m_current + 1); break;
    case Qt::Key_Up:
        if (m_current - columns >= 0)
            moveCurrent(m_current - columns);
        break;
    case Qt::Key_Down:
        if (m_current + columns < count)
            moveCurrent(m_current + columns);
        break;
    case Qt::Key_Home: moveCurrent(0); break;
    case Qt::Key_End: moveCurrent(count - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // Into the tile: its texts can be selected with the keyboard, Escape comes back.
        if (m_current >= 0) {
            showLive(m_current);
            if (m_live)
                if (auto *first = m_live->findChild<QLabel *>(QStringLiteral("resultTileFieldValue")))
                    first->setFocus(Qt::TabFocusReason);
        }
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event); // page up and down scroll
        return;
    }
    event->accept();
}

void ResultTileCanvas::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_current >= 0)
        viewport()->update(contentRect(m_current).translated(0, -verticalScrollBar()->value()));
    if (m_live && m_liveIndex == m_current)
        m_live->update();
}

void ResultTileCanvas::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_current >= 0)
        viewport()->update(contentRect(m_current).translated(0, -verticalScrollBar()->value()));
    if (m_live && m_liveIndex == m_current)
        m_live->update();
}
