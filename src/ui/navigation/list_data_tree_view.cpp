/*
 * Turns a tree of decoded elements into a two-column tree widget, names on the left and values on
 * the right. The constructor sets the look, fills the rows once by recursion, and then passes row
 * activations to the callback as the element's sequence number.
 */
#include "ui/navigation/list_data_tree_view.h"

#include <QHeaderView>

namespace {

QString valueText(const ListDataElement &element)
{
    if (element.valueType == ListDataElementValueType::Parent)
        return QString();
    return element.value.is_null() ? QStringLiteral("null") : value::toQString(element.value);
}

} // namespace

TreeView::TreeView(const std::vector<ListDataElement> &elements, std::optional<InputType>, OnElement onElement,
                   QWidget *parent)
    : QTreeWidget(parent), m_onElement(std::move(onElement))
{
    setObjectName(QStringLiteral("listDataTreeView"));
    setColumnCount(2);
    setHeaderHidden(true);
    setIndentation(kIndentPerLevel);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideMiddle);
    setStyleSheet(QStringLiteral("QTreeWidget { background: white; alternate-background-color: rgba(33,150,243,0.05);"
                                 " border: none; }"));
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    addElements(nullptr, elements);
    // Without a callback nothing is connected; with one, activating a parent row reports its
    // sequence just as a leaf does.
    if (m_onElement)
        connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
            m_onElement(item->data(0, Qt::UserRole).toLongLong());
        });
}

void TreeView::addElements(QTreeWidgetItem *under, const std::vector<ListDataElement> &elements)
{
    for (const ListDataElement &element : elements) {
        // Skipping here also drops everything below a hidden parent, since the recursion is never
        // reached.
        if (element.hidden)
            continue;
        // The constructor argument both appends the new row and makes the parent item or the tree
        // its owner.
        auto *item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(this);
        item->setText(0, element.name);
        item->setText(1, valueText(element));
        item->setToolTip(1, item->text(1));
        item->setData(0, Qt::UserRole, element.sequence);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (element.valueType == ListDataElementValueType::Parent)
            addElements(item, element.children);
    }
}
