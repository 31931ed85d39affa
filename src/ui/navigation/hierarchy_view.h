#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class FormHeader;
class QLabel;
class QTreeWidget;

// One node of a document's hierarchy: the document itself is level 0, its lines hang below it by
// the codes kept in their values.
struct HirearchyElement {
    QString levelName;
    std::optional<QString> levelDescription;
    int level = 0;
    QString uniqueCode;
    std::optional<QString> parentUniqueCode;
    friend bool operator==(const HirearchyElement &, const HirearchyElement &) = default;
};

namespace HirearchyData {

// The root (from the values of headerForm) first, then one node per line of linesHeader, in line
// order. Read from the values "vvLevelName", "vvLevelDescription", "vvLevelUniqueCode", "vvLevel"
// (a whole number, as number or text) and "vvLevelParentUniqueCode". Empty without a lines
// document, without lines, or when the header lacks a name or a code. A line without a level, with
// a negative level, or without a name or a code is left out. A line without a parent code of its
// own (none, empty, or its own code) hangs under the root.
[[nodiscard]] QList<HirearchyElement> prepareDataSet(const std::shared_ptr<FormHeader> &linesHeader,
                                                     const std::shared_ptr<FormHeader> &headerForm);

// Whether a set of nodes can be drawn as one tree: exactly one level-0 node, unique codes, no
// level missing between 0 and the highest, and more than one node. `message` says why not.
struct TreeCheck {
    bool drawable = false;
    QString message;
};
[[nodiscard]] TreeCheck checkTree(const QList<HirearchyElement> &elements);

} // namespace HirearchyData

// Draws a set of nodes top-down as a tree, each node under the node one level up whose code is its
// parent code; a set that is no single tree shows why instead. (A plain tree list for now.)
class TreeViewPage : public QWidget {
    Q_OBJECT
public:
    explicit TreeViewPage(QList<HirearchyElement> elements, QWidget *parent = nullptr);
    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }
    [[nodiscard]] QLabel *message() const { return m_message; }

private:
    QTreeWidget *m_tree = nullptr;
    QLabel *m_message = nullptr;
};

// The lines of a document as a tree: a box of 80 % of the screen's width and height, centred,
// holding the tree view page over the prepared nodes.
class HirearchyView : public QWidget {
    Q_OBJECT
public:
    HirearchyView(std::shared_ptr<FormHeader> linesHeader, std::shared_ptr<FormHeader> headerForm,
                  QWidget *parent = nullptr);
    [[nodiscard]] const QList<HirearchyElement> &elements() const { return m_elements; }
    [[nodiscard]] TreeViewPage *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<HirearchyElement> m_elements;
    TreeViewPage *m_page;
};
