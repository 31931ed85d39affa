#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

// Places the nodes of a forest as tidy trees, parents above their children: each parent centred
// over its children, subtrees as close as the separation allows, equal subtrees drawn alike
// (Walker's algorithm with Buchheim, Juenger and Leipert's linear-time steps).
namespace TidyTree {

struct Node {
    QSizeF size;
    QList<int> children; // indexes into the node list, left to right
};

struct Settings {
    double siblingSeparation = 64; // between neighbouring boxes of one level
    double levelSeparation = 64;   // between the bottom of a level and the top of the next
};

// The top-left corner of every node's box. Nodes that no parent lists are roots, laid out left to
// right in list order; the whole drawing starts at (0, 0). A node listed as a child twice is placed
// once, under one of its parents; the first node of a cycle stands as a root.
[[nodiscard]] QList<QPointF> layout(const QList<Node> &nodes, const Settings &settings);

} // namespace TidyTree
