#pragma once

#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class FormHeader;
class QGraphicsView;

// One node of a document's hierarchy: the document itself is level 0, its lines hang below it by
// the codes kept in their values.
struct HierarchyNode {
    QString levelName;
    std::optional<QString> levelDescription;
    int level = 0;
    QString uniqueCode;
    std::optional<QString> parentUniqueCode;
    friend bool operator==(const HierarchyNode &, const HierarchyNode &) = default;
};

namespace HierarchyNodes {

// The root (from the values of headerForm) first, then one node per line of linesHeader, in line
// order. Read from the values "vvLevelName", "vvLevelDescription", "vvLevelUniqueCode", "vvLevel"
// (a whole number, as number or text) and "vvLevelParentUniqueCode". Empty without a lines
// document, without lines, or when the header lacks a name or a code. A line without a level, with
// a negative level, or without a name or a code is left out. A line without a parent code of its
// own (none, empty, or its own code) hangs under the root.
[[nodiscard]] QList<HierarchyNode> prepareDataSet(const std::shared_ptr<FormHeader> &linesHeader,
                                                  const std::shared_ptr<FormHeader> &headerForm);

// Whether a set of nodes can be drawn as one tree, and its edges when it can. Reading stops at a
// second level-0 node, which reports the codes read before it; a level beyond the number of nodes
// below level 0, a repeated code, a level missing between 0 and the highest, or a single node make
// the set undrawable, and `message` says why. An edge joins a node to the node one
// level up whose code is its parent code; a node without one is not drawn.
struct TreeCheck {
    bool drawable = false;
    QString message;
    QList<std::pair<QString, QString>> edges; // parent code -> child code, level by level
};
[[nodiscard]] TreeCheck checkTree(const QList<HierarchyNode> &elements);

} // namespace HierarchyNodes

// One record's box: its name over its description, centred.
class HierarchyBox;

// Draws a set of nodes top-down as a tidy tree with a line from each parent to each child, in a
// view that pans by dragging and zooms by the wheel; a set that is no single tree shows why instead.
class TreeViewPage : public QWidget {
    Q_OBJECT
public:
    explicit TreeViewPage(QList<HierarchyNode> elements, QWidget *parent = nullptr);
    [[nodiscard]] QGraphicsView *graph() const { return m_graph; }
    [[nodiscard]] QString message() const { return m_message; }
    // Where each drawn record's box stands in the drawing, by unique code.
    [[nodiscard]] QMap<QString, QRectF> boxes() const;
    [[nodiscard]] double zoom() const;

    // The wheel zooms between these scales.
    static constexpr double minZoom = 0.01;
    static constexpr double maxZoom = 3.0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawGraph(const QList<HierarchyNode> &elements, const HierarchyNodes::TreeCheck &check);

    QGraphicsView *m_graph = nullptr;
    QString m_message;
    QMap<QString, HierarchyBox *> m_boxes;
};

// The lines of a document as a tree: a box of 80 % of the screen's width and height, centred,
// holding the tree view page over the prepared nodes.
class HierarchyView : public QWidget {
    Q_OBJECT
public:
    HierarchyView(std::shared_ptr<FormHeader> linesHeader, std::shared_ptr<FormHeader> headerForm,
                  QWidget *parent = nullptr);
    [[nodiscard]] const QList<HierarchyNode> &elements() const { return m_elements; }
    [[nodiscard]] TreeViewPage *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<HierarchyNode> m_elements;
    TreeViewPage *m_page;
};
