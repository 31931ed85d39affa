/*
 * Draws the levels of a document as a tree of boxes. prepareDataSet() turns the header into the
 * root and the lines into records, checkTree() tests them and finds the edges, and TreeViewPage
 * shows either the reason for a refusal or the graph. drawGraph() relies on the check having
 * passed, above all on codes being unique. HierarchyView ties this together and keeps the page
 * centred within most of the screen.
 */
#include "ui/navigation/hierarchy_view.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/value.h"
#include "core/shell/device_details.h"

#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/navigation/tidy_tree_layout.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace HierarchyNodes {
namespace {

// A name or code: a non-empty text, or a number written as text. Anything else counts as missing.
std::optional<QString> hierarchyText(const Value &values, std::string_view key)
{
    const Value *v = value::find(values, key);
    if (!v || !(v->is_string() || v->is_number()))
        return std::nullopt;
    const QString text = value::toQString(*v);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Unlike a name, an empty description is kept as it is; only a missing or null one gives no value.
std::optional<QString> hierarchyDescription(const Value &values)
{
    const Value *v = value::find(values, "vvLevelDescription");
    if (!v || v->is_null())
        return std::nullopt;
    return value::toQString(*v);
}

} // namespace

// Gives the root first, then the usable lines in their own order. Without lines, or without a name
// and code for the root, the list is empty, which checkTree() then refuses.
QList<HierarchyNode> prepareDataSet(const std::shared_ptr<FormHeader> &linesHeader,
                                    const std::shared_ptr<FormHeader> &headerForm)
{
    if (!linesHeader || !headerForm || !headerForm->formData || !linesHeader->formLines
        || linesHeader->formLines->empty())
        return {};
    const Value &header = *headerForm->formData;
    const std::optional<QString> rootName = hierarchyText(header, "vvLevelName");
    const std::optional<QString> rootCode = hierarchyText(header, "vvLevelUniqueCode");
    if (!rootName || !rootCode)
        return {};

    QList<HierarchyNode> elements;
    // The root names itself as its parent. That makes no edge, because checkTree() looks for no
    // parents at level 0.
    elements.append({*rootName, hierarchyDescription(header), 0, *rootCode, *rootCode});
    // A line nobody looked at yet is read from its item (see FormHeader::formLines): the levels of
    // 10,000 lines need no 10,000 line documents.
    const Value *items = linesHeader->formData ? value::find(*linesHeader->formData, "items") : nullptr;
    for (std::size_t i = 0; i < linesHeader->formLines->size(); ++i) {
        const std::shared_ptr<FormHeader> &line = (*linesHeader->formLines)[i];
        // A line that has a document is read from it; a null entry falls back to the raw item at
        // the same index. If neither gives an object, the line is skipped.
        const Value *lineValues = line ? line->formData.get()
            : items && items->is_array() && i < items->size() ? &(*items)[i] : nullptr;
        if (!lineValues || !lineValues->is_object())
            continue;
        const Value &values = *lineValues;
        const Value *levelValue = value::find(values, "vvLevel");
        const std::optional<qint64> level = levelValue ? CommonUtils::getInt(*levelValue) : std::nullopt;
        // The level is narrowed to int further down, so a value such as 3,000,000,000 is dropped
        // here before it could overflow.
        if (!level || *level < 0 || *level > std::numeric_limits<int>::max())
            continue;
        const std::optional<QString> name = hierarchyText(values, "vvLevelName");
        const std::optional<QString> code = hierarchyText(values, "vvLevelUniqueCode");
        if (!name || !code)
            continue;
        std::optional<QString> parent = hierarchyText(values, "vvLevelParentUniqueCode");
        // A line without a parent, or naming itself, is hung under the root. As edges join
        // neighbouring levels only, this connects a line of level 1 but not one of level 3.
        if (!parent || *parent == *code)
            parent = *rootCode;
        elements.append({*name, hierarchyDescription(values), static_cast<int>(*level), *code, parent});
    }
    return elements;
}

// Tests in a fixed order, and the first failure gives the message: a level beyond the line count,
// a second root, missing levels, then repeated codes or a lone record. Edges are looked for only
// after all of these have passed.
TreeCheck checkTree(const QList<HierarchyNode> &elements)
{
    const auto listText = [](const QStringList &items) {
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    };
    // Holds pointers into the caller's list, which is enough for this call; the edges returned
    // carry copies of the codes.
    QMap<int, QList<const HierarchyNode *>> levels;
    QStringList collected;
    QSet<QString> codes;
    QSet<int> seenLevels;
    bool valid = true;
    bool rootSet = false;
    int highest = 0;
    // Below the root, n lines reach level n at most. The level comes from the back end: a higher
    // one would list every level below it as missing (millions of them for one line), so it is
    // refused at once by itself.
    const qsizetype lineCount = std::count_if(elements.cbegin(), elements.cend(), [](const HierarchyNode &e) {
        return e.level != 0;
    });
    for (const HierarchyNode &e : elements) {
        // With three lines at levels 1, 2 and 7, the 7 is refused, as three lines can fill levels
        // 1 to 3 at best.
        if (e.level > lineCount)
            return {false,
                    QStringLiteral("Invalid data set.\nLevel %1 is beyond the number of lines (%2)")
                        .arg(e.level)
                        .arg(lineCount),
                    {}};
        seenLevels.insert(e.level);
        if (e.level == 0) {
            // A second root ends the reading: what follows is not looked at, and the set is
            // reported by the codes read so far.
            if (rootSet)
                return {false, QStringLiteral("Invalid data set.\nCollected ids ") + listText(collected), {}};
            rootSet = true;
        } else {
            highest = std::max(highest, e.level);
        }
        levels[e.level].append(&e);
        // A repeated code is only noted here, so that missing levels, tested after the loop, are
        // reported first.
        if (codes.contains(e.uniqueCode))
            valid = false;
        codes.insert(e.uniqueCode);
        collected << e.uniqueCode;
    }
    QStringList missing;
    // Starts at 0, so a set without a root is reported as missing level 0. Levels 0, 1 and 3 give
    // 2 as missing.
    for (int level = 0; level < highest; ++level)
        if (!seenLevels.contains(level))
            missing << QString::number(level);
    if (!missing.isEmpty())
        return {false, QStringLiteral("Invalid data set.\nMissing levels ") + listText(missing), {}};
    if (!valid || collected.size() <= 1)
        return {false, QStringLiteral("Invalid data set.\nCollected ids ") + listText(collected), {}};

    TreeCheck check{true, QString(), {}};
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        // The contains() test also keeps the lookup below from inserting into the map while it is
        // being walked.
        if (it.key() == 0 || !levels.contains(it.key() - 1))
            continue;
        // A parent counts only if it stands exactly one level above. The map is sorted by level,
        // so edges from the root come first and those of deeper levels follow.
        const QList<const HierarchyNode *> &above = levels[it.key() - 1];
        for (const HierarchyNode *child : it.value())
            for (const HierarchyNode *parent : above)
                if (child->parentUniqueCode && parent->uniqueCode == *child->parentUniqueCode)
                    check.edges.append({parent->uniqueCode, child->uniqueCode});
    }
    return check;
}

} // namespace HierarchyNodes

// The box of one record: 10 font units wide plus 8 either side, 12 above and below its two
// centred lines, rounded by 8, with a faint shadow in the header colour.
class HierarchyBox : public QGraphicsItem {
public:
    // Measures the texts at once rather than when painting, because the tree layout needs the size
    // of each box before anything is drawn.
    explicit HierarchyBox(const HierarchyNode &element)
        : m_name(element.levelName), m_description(element.levelDescription.value_or(QString())),
          m_nameFont(DeviceDetails::smallText().font()), m_descriptionFont(DeviceDetails::normalText().font())
    {
        const double unit = DeviceDetails::defaultFontSize();
        m_textWidth = 10 * unit;
        const QFontMetricsF nameMetrics(m_nameFont);
        const QFontMetricsF descriptionMetrics(m_descriptionFont);
        m_nameHeight = nameMetrics.height() * lineCount(nameMetrics, m_name);
        m_descriptionHeight = descriptionMetrics.height() * lineCount(descriptionMetrics, m_description);
        m_size = QSizeF(m_textWidth + 16, m_nameHeight + m_descriptionHeight + 24);
        setToolTip(m_description.isEmpty() ? m_name : m_name + QLatin1Char('\n') + m_description);
    }

    [[nodiscard]] QSizeF size() const { return m_size; }
    // Reaches 2 beyond the box on each side. The outline, 2 wide and centred on the edge, sticks
    // out by 1, and painting outside this rectangle would leave traces when the view scrolls.
    [[nodiscard]] QRectF boundingRect() const override { return QRectF(QPointF(-2, -2), m_size + QSizeF(4, 4)); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), m_size);
        QColor shadow = KitStyle::headerBg();
        shadow.setAlphaF(0.1);
        painter->setPen(QPen(shadow, 2)); // the spread of 1 on each side
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(box, 8, 8);
        painter->setPen(QColor(0x21, 0x21, 0x21));
        painter->setFont(m_nameFont);
        const QRectF nameRect(8, 12, m_textWidth, m_nameHeight);
        painter->drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_name);
        painter->setFont(m_descriptionFont);
        painter->drawText(QRectF(8, 12 + m_nameHeight, m_textWidth, m_descriptionHeight),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_description);
    }

private:
    // Long names wrap inside the box rather than widening it; an empty text still takes a line.
    int lineCount(const QFontMetricsF &metrics, const QString &text) const
    {
        if (text.isEmpty())
            return 1;
        // The huge height leaves the width as the only limit, so the text wraps as it will in
        // paint(), which uses the same width and flags.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, m_textWidth, 1e6), Qt::TextWordWrap, text);
        return std::max(1, qRound(bounds.height() / metrics.height()));
    }

    QString m_name;
    QString m_description;
    QFont m_nameFont;
    QFont m_descriptionFont;
    double m_textWidth = 160;
    double m_nameHeight = 0;
    double m_descriptionHeight = 0;
    QSizeF m_size;
};

// Decides once, from the check, between a message card and the graph. The elements are needed only
// during construction, as the boxes copy their texts.
TreeViewPage::TreeViewPage(QList<HierarchyNode> elements, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("treeViewPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const HierarchyNodes::TreeCheck check = HierarchyNodes::checkTree(elements);
    if (!check.drawable) {
        m_message = check.message;
        auto *card = new FullPageCard({m_message, QStringLiteral("error"), nullptr, QColor(Qt::red), std::nullopt, true});
        card->setObjectName(QStringLiteral("treeViewMessage"));
        layout->addWidget(card);
        // m_graph stays null on this path, which is why zoom() and eventFilter() test it.
        return;
    }
    drawGraph(elements, check);
    layout->addWidget(m_graph);
}

void TreeViewPage::drawGraph(const QList<HierarchyNode> &elements, const HierarchyNodes::TreeCheck &check)
{
    auto *scene = new QGraphicsScene(this);
    m_graph = new QGraphicsView(scene);
    m_graph->setObjectName(QStringLiteral("treeViewGraph"));
    m_graph->setRenderHint(QPainter::Antialiasing);
    m_graph->setDragMode(QGraphicsView::ScrollHandDrag);
    m_graph->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    m_graph->setFrameShape(QFrame::NoFrame);
    // Wheel events of a scrolling view arrive at its viewport, so the filter sits there and not on
    // the view.
    m_graph->viewport()->installEventFilter(this);

    // Only records on an edge are in the graph; each code is one node, in order of first use.
    QMap<QString, const HierarchyNode *> byCode;
    for (const HierarchyNode &e : elements)
        byCode.insert(e.uniqueCode, &e); // codes are unique once the check passed
    QStringList order;
    QMap<QString, int> index;
    // Gives a code its number at first use and the same number ever after. That number is the
    // index into order, nodes and corners alike.
    const auto nodeOf = [&](const QString &code) {
        if (!index.contains(code)) {
            index.insert(code, static_cast<int>(order.size()));
            order << code;
        }
        return index.value(code);
    };
    QList<TidyTree::Node> nodes;
    for (const auto &[parent, child] : check.edges) {
        const int p = nodeOf(parent);
        const int c = nodeOf(child);
        // Each edge can bring up to two new codes, so the list is grown before it is indexed.
        // Edges R to A, R to B and A to C number the codes 0 to 3 and give node 0 the children 1
        // and 2, and node 1 the child 3.
        nodes.resize(order.size());
        nodes[p].children.append(c);
    }
    for (int i = 0; i < order.size(); ++i) {
        auto *box = new HierarchyBox(*byCode.value(order[i]));
        // The sizes must be filled in before the layout call below, which places the boxes by
        // them.
        nodes[i].size = box->size();
        m_boxes.insert(order[i], box);
    }
    const double separation = std::round(4 * DeviceDetails::defaultFontSize());
    const QList<QPointF> corners = TidyTree::layout(nodes, {separation, separation});

    QColor edgeColor = KitStyle::headerBg();
    edgeColor.setAlphaF(0.2);
    const QPen edgePen(edgeColor, 1);
    for (int i = 0; i < order.size(); ++i) {
        HierarchyBox *box = m_boxes.value(order[i]);
        box->setPos(corners[i]);
        // The scene takes ownership of the box; m_boxes keeps plain pointers for the edges and for
        // boxes().
        scene->addItem(box);
    }
    // Edges run down from the parent, across at half the gap between the levels, and down into
    // the child: the drawing stays readable where many children share a parent.
    for (const auto &[parent, child] : check.edges) {
        const HierarchyBox *from = m_boxes.value(parent);
        const HierarchyBox *to = m_boxes.value(child);
        const QPointF start(from->pos().x() + from->size().width() / 2, from->pos().y() + from->size().height());
        const QPointF end(to->pos().x() + to->size().width() / 2, to->pos().y());
        // With the parent's bottom at 60 and the child's top at 116, the crossing line runs at 88.
        const double middle = (start.y() + end.y()) / 2;
        QPainterPath path(start);
        path.lineTo(start.x(), middle);
        path.lineTo(end.x(), middle);
        path.lineTo(end);
        // Drawn below the boxes, although the paths are added after them.
        scene->addPath(path, edgePen)->setZValue(-1);
    }
    // Set last, when all items are in place, with a margin of 32 so the outer boxes do not stick
    // to the border.
    scene->setSceneRect(scene->itemsBoundingRect().adjusted(-32, -32, 32, 32));
}

QMap<QString, QRectF> TreeViewPage::boxes() const
{
    QMap<QString, QRectF> rects;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        rects.insert(it.key(), QRectF(it.value()->pos(), it.value()->size()));
    return rects;
}

double TreeViewPage::zoom() const
{
    // The view is scaled equally both ways, so the horizontal factor stands for the zoom. Without
    // a graph it is 1.
    return m_graph ? m_graph->transform().m11() : 1.0;
}

bool TreeViewPage::eventFilter(QObject *watched, QEvent *event)
{
    if (m_graph && watched == m_graph->viewport() && event->type() == QEvent::Wheel) {
        // A wheel notch (120) scales by e^(120 / 20 / 30) = about 1.22, zooming in or out about
        // the point under the mouse.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const double factor = std::exp(wheel->angleDelta().y() / 20.0 / 30.0);
        // The limits apply to the resulting zoom, not to the single step. scale() multiplies what
        // is already there, so it gets the ratio of new to old, which is 1 once a limit is
        // reached.
        const double bounded = std::clamp(zoom() * factor, minZoom, maxZoom);
        m_graph->scale(bounded / zoom(), bounded / zoom());
        // Consumed here, otherwise the view would scroll as well as zoom.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The page is built from m_elements, so that member has to be initialised first. Members are
// initialised in the order the class declares them, not in the order written here.
HierarchyView::HierarchyView(std::shared_ptr<FormHeader> linesHeader, std::shared_ptr<FormHeader> headerForm,
                             QWidget *parent)
    : QWidget(parent), m_elements(HierarchyNodes::prepareDataSet(linesHeader, headerForm)),
      m_page(new TreeViewPage(m_elements, this))
{
    setObjectName(QStringLiteral("hirearchyView"));
}

// Places the page by hand, as there is no layout: at most 0.8 of the screen, never more than the
// widget itself, and centred. On a screen 1000 wide, a widget of 1000 gives a page of 800 at x =
// 100, and one of 600 is filled completely. Until the screen is measured, the widget's own size
// stands in for it.
void HierarchyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const DeviceDetails::Metrics &m = DeviceDetails::metrics();
    const double screenWidth = m.deviceWidth > 0 ? m.deviceWidth : width();
    const double screenHeight = m.deviceHeight > 0 ? m.deviceHeight : height();
    const int w = std::min(width(), qRound(0.8 * screenWidth));
    const int h = std::min(height(), qRound(0.8 * screenHeight));
    m_page->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
