/*
 * Computes box positions for a forest given as lists of child indexes. run() first turns the lists
 * into proper trees with attach() and then handles the roots one by one: firstWalk() goes
 * bottom-up and gives each node a place among its siblings plus a correction for what hangs below
 * it, and secondWalk() goes top-down and adds the corrections up into centres. Finished trees are
 * put side by side, and heights are settled per level at the end. All steps share the records in
 * m_walk, so attach() must have filled in parents, numbers and children before a walk starts.
 */
#include "ui/navigation/tidy_tree_layout.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace TidyTree {
namespace {

// The working record of one node while the two walks run.
struct Walk {
    int parent = -1;
    int number = 0; // index among its siblings
    std::vector<int> children;
    // The centre's x among its siblings; the mod values of the ancestors are still to be added.
    double prelim = 0;
    // Added to all descendants but not to the node itself. On a node without children it serves
    // only as the correction for following its thread.
    double mod = 0;
    double shift = 0;
    double change = 0;
    int thread = -1;
    int ancestor = -1;
    int depth = 0;
};

class Walker {
public:
    Walker(const QList<Node> &nodes, const Settings &settings) : m_nodes(nodes), m_settings(settings) {}

    QList<QPointF> run()
    {
        const int n = static_cast<int>(m_nodes.size());
        m_walk.assign(static_cast<size_t>(n), Walk());
        std::vector<bool> listed(static_cast<size_t>(n), false);
        std::vector<int> roots;
        for (int i = 0; i < n; ++i)
            m_walk[i].ancestor = i;
        for (int i = 0; i < n; ++i)
            for (int child : m_nodes[i].children)
                if (child >= 0 && child < n && child != i)
                    listed[child] = true;
        for (int i = 0; i < n; ++i)
            if (!listed[i])
                roots.push_back(i);
        std::vector<bool> placed(static_cast<size_t>(n), false);
        for (int root : roots)
            attach(root, -1, 0, placed);
        // Nodes on a cycle have no root above them: the first of each cycle becomes one.
        for (int i = 0; i < n; ++i)
            if (!placed[i]) {
                roots.push_back(i);
                attach(i, -1, 0, placed);
            }

        QList<QPointF> corners(n, QPointF());
        std::vector<double> centreX(static_cast<size_t>(n), 0);
        double offset = 0;
        for (int root : roots) {
            firstWalk(root);
            // The start value cancels the root's prelim and puts its centre at 0. Two leaf
            // children 100 wide with a separation of 64 get prelim 0 and 164 and the root 82; the
            // children's centres become -82 and 82.
            secondWalk(root, -m_walk[root].prelim, centreX);
            // Trees of a forest stand side by side, each starting right of the one before.
            double left = std::numeric_limits<double>::max();
            double right = std::numeric_limits<double>::lowest();
            forEachIn(root, [&](int v) {
                left = std::min(left, centreX[v] - width(v) / 2);
                right = std::max(right, centreX[v] + width(v) / 2);
            });
            // Moves the tree's left edge to offset. In the example above, with the root 100 wide
            // too, left is -132 and right 132, so the children's centres become 50 and 214, the
            // root's 132, and the next tree starts at 264 + 64 = 328.
            forEachIn(root, [&](int v) { centreX[v] += offset - left; });
            offset += right - left + m_settings.siblingSeparation;
        }

        // Each level is as tall as its tallest box; a level starts below the one above it.
        int deepest = 0;
        for (const Walk &w : m_walk)
            deepest = std::max(deepest, w.depth);
        std::vector<double> levelHeight(static_cast<size_t>(deepest) + 1, 0);
        for (int i = 0; i < n; ++i)
            levelHeight[m_walk[i].depth] = std::max(levelHeight[m_walk[i].depth], m_nodes[i].size.height());
        std::vector<double> levelTop(levelHeight.size(), 0);
        // Boxes 40 and 60 high on the top level with a separation of 64 put the next level at 60 +
        // 64 = 124.
        for (size_t d = 1; d < levelTop.size(); ++d)
            levelTop[d] = levelTop[d - 1] + levelHeight[d - 1] + m_settings.levelSeparation;
        for (int i = 0; i < n; ++i)
            corners[i] = QPointF(centreX[i] - width(i) / 2, levelTop[m_walk[i].depth]);
        return corners;
    }

private:
    void attach(int v, int parent, int depth, std::vector<bool> &placed)
    {
        // Iterative, so a deep chain of records cannot exhaust the stack.
        std::vector<std::pair<int, int>> stack{{v, parent}};
        std::vector<int> depths{depth};
        placed[v] = true;
        while (!stack.empty()) {
            const auto [node, up] = stack.back();
            const int d = depths.back();
            stack.pop_back();
            depths.pop_back();
            Walk &w = m_walk[node];
            w.parent = up;
            w.depth = d;
            if (up >= 0) {
                w.number = static_cast<int>(m_walk[up].children.size());
                m_walk[up].children.push_back(node);
            }
            const QList<int> &children = m_nodes[node].children;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                const int child = *it;
                if (child < 0 || child >= static_cast<int>(m_walk.size()) || placed[child])
                    continue;
                // Marked when pushed, not when popped, so a node listed by several parents is not
                // pushed twice and a cycle comes to an end.
                placed[child] = true;
                stack.push_back({child, node});
                depths.push_back(d + 1);
            }
        }
        // Children were pushed in reverse, so they are popped, and listed, in their given order.
    }

    template <typename F> void forEachIn(int root, F f) const
    {
        std::vector<int> stack{root};
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            f(v);
            for (int c : m_walk[v].children)
                stack.push_back(c);
        }
    }

    double width(int v) const { return m_nodes[v].size.width(); }
    double distance(int left, int right) const
    {
        return (width(left) + width(right)) / 2 + m_settings.siblingSeparation;
    }
    int leftSibling(int v) const
    {
        const Walk &w = m_walk[v];
        return w.parent < 0 || w.number == 0 ? -1 : m_walk[w.parent].children[w.number - 1];
    }
    int leftmostSibling(int v) const
    {
        const Walk &w = m_walk[v];
        return w.parent < 0 || w.number == 0 ? -1 : m_walk[w.parent].children.front();
    }
    // The next node down the left contour: the first child, or the thread of a node without
    // children; -1 ends the contour.
    int nextLeft(int v) const { return m_walk[v].children.empty() ? m_walk[v].thread : m_walk[v].children.front(); }
    int nextRight(int v) const { return m_walk[v].children.empty() ? m_walk[v].thread : m_walk[v].children.back(); }

    // Post-order without recursion: a node is finished after all of its children.
    void firstWalk(int root)
    {
        std::vector<std::pair<int, size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            // These refer into the stack's last element, which push_back may move. The child is
            // fetched and the counter advanced before the push, and the loop restarts right after
            // it.
            auto &[v, next] = stack.back();
            if (next < m_walk[v].children.size()) {
                const int child = m_walk[v].children[next++];
                stack.push_back({child, 0});
                continue;
            }
            finish(v);
            stack.pop_back();
        }
    }

    void finish(int v)
    {
        Walk &w = m_walk[v];
        const int left = leftSibling(v);
        if (w.children.empty()) {
            w.prelim = left >= 0 ? m_walk[left].prelim + distance(left, v) : 0;
            return;
        }
        int defaultAncestor = w.children.front();
        for (int child : w.children)
            defaultAncestor = apportion(child, defaultAncestor);
        executeShifts(v);
        // Relative to its children the node belongs at mid. With a left sibling its own place
        // comes from that sibling, so mod moves the children instead: prelim 300 and mid 82 give
        // 218, and children at 0 and 164 land at 218 and 382, centred on 300.
        const double mid = (m_walk[w.children.front()].prelim + m_walk[w.children.back()].prelim) / 2;
        if (left >= 0) {
            w.prelim = m_walk[left].prelim + distance(left, v);
            w.mod = w.prelim - mid;
        } else {
            w.prelim = mid;
        }
    }

    int apportion(int v, int defaultAncestor)
    {
        const int w = leftSibling(v);
        if (w < 0)
            return defaultAncestor;
        // vim and vip follow the two contours that face each other, left of v and in v; vom and
        // vop follow the outer ones. Each s value sums the mod values along its path, so that
        // prelim plus sum can be compared across subtrees.
        int vip = v, vop = v, vim = w, vom = leftmostSibling(v);
        double sip = m_walk[vip].mod, sop = m_walk[vop].mod, sim = m_walk[vim].mod, som = m_walk[vom].mod;
        while (nextRight(vim) >= 0 && nextLeft(vip) >= 0) {
            vim = nextRight(vim);
            vip = nextLeft(vip);
            vom = nextLeft(vom);
            vop = nextRight(vop);
            m_walk[vop].ancestor = v;
            // vim at 200 and vip at 150 with a distance of 164 give a shift of 214 to the right;
            // zero or less means there is room already on this level.
            const double shift = (m_walk[vim].prelim + sim) - (m_walk[vip].prelim + sip) + distance(vim, vip);
            if (shift > 0) {
                moveSubtree(ancestorOf(vim, v, defaultAncestor), v, shift);
                sip += shift;
                sop += shift;
            }
            sim += m_walk[vim].mod;
            sip += m_walk[vip].mod;
            som += m_walk[vom].mod;
            sop += m_walk[vop].mod;
        }
        // Here one side is deeper. A thread joins the end of the shorter outer contour to the next
        // node of the longer one, and mod takes the difference of the sums so that later walks
        // along it add up. The node with the thread has no children, so secondWalk() moves nothing
        // by that mod.
        if (nextRight(vim) >= 0 && nextRight(vop) < 0) {
            m_walk[vop].thread = nextRight(vim);
            m_walk[vop].mod += sim - sop;
        }
        if (nextLeft(vip) >= 0 && nextLeft(vom) < 0) {
            m_walk[vom].thread = nextLeft(vip);
            m_walk[vom].mod += sip - som;
            defaultAncestor = v;
        }
        return defaultAncestor;
    }

    void moveSubtree(int wm, int wp, double shift)
    {
        const double subtrees = m_walk[wp].number - m_walk[wm].number;
        if (subtrees <= 0)
            return;
        // Moves wp at once and notes the rest. For a shift of 30 between siblings 0 and 3,
        // executeShifts() goes from right to left and gives sibling 2 another 20, sibling 1
        // another 10 and sibling 0 nothing.
        m_walk[wp].change -= shift / subtrees;
        m_walk[wp].shift += shift;
        m_walk[wm].change += shift / subtrees;
        m_walk[wp].prelim += shift;
        m_walk[wp].mod += shift;
    }

    void executeShifts(int v)
    {
        double shift = 0;
        double change = 0;
        const std::vector<int> &children = m_walk[v].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Walk &w = m_walk[*it];
            w.prelim += shift;
            w.mod += shift;
            change += w.change;
            shift += w.shift + change;
        }
    }

    int ancestorOf(int vim, int v, int defaultAncestor) const
    {
        // The stored ancestor may date from an earlier merge deeper down; it counts only if it
        // shares v's parent, and defaultAncestor stands in otherwise.
        const int a = m_walk[vim].ancestor;
        return a >= 0 && m_walk[a].parent == m_walk[v].parent ? a : defaultAncestor;
    }

    void secondWalk(int root, double m, std::vector<double> &x) const
    {
        std::vector<std::pair<int, double>> stack{{root, m}};
        while (!stack.empty()) {
            const auto [v, sum] = stack.back();
            stack.pop_back();
            x[v] = m_walk[v].prelim + sum;
            for (int c : m_walk[v].children)
                stack.push_back({c, sum + m_walk[v].mod});
        }
    }

    // References to the caller's objects: a Walker must not outlive the call to layout().
    const QList<Node> &m_nodes;
    const Settings &m_settings;
    std::vector<Walk> m_walk;
};

} // namespace

QList<QPointF> layout(const QList<Node> &nodes, const Settings &settings)
{
    return Walker(nodes, settings).run();
}

} // namespace TidyTree
