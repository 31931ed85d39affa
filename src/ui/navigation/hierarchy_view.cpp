#include "ui/navigation/hierarchy_view.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/value.h"
#include "core/shell/device_details.h"

#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace HirearchyData {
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

std::optional<QString> hierarchyDescription(const Value &values)
{
    const Value *v = value::find(values, "vvLevelDescription");
    if (!v || v->is_null())
        return std::nullopt;
    return value::toQString(*v);
}

} // namespace

QList<HirearchyElement> prepareDataSet(const std::shared_ptr<FormHeader> &linesHeader,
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

    QList<HirearchyElement> elements;
    elements.append({*rootName, hierarchyDescription(header), 0, *rootCode, *rootCode});
    for (const std::shared_ptr<FormHeader> &line : *linesHeader->formLines) {
        if (!line || !line->formData)
            continue;
        const Value &values = *line->formData;
        const Value *levelValue = value::find(values, "vvLevel");
        const std::optional<qint64> level = levelValue ? CommonUtils::getInt(*levelValue) : std::nullopt;
        if (!level || *level < 0 || *level > std::numeric_limits<int>::max())
            continue;
        const std::optional<QString> name = hierarchyText(values, "vvLevelName");
        const std::optional<QString> code = hierarchyText(values, "vvLevelUniqueCode");
        if (!name || !code)
            continue;
        std::optional<QString> parent = hierarchyText(values, "vvLevelParentUniqueCode");
        if (!parent || *parent == *code)
            parent = *rootCode;
        elements.append({*name, hierarchyDescription(values), static_cast<int>(*level), *code, parent});
    }
    return elements;
}

TreeCheck checkTree(const QList<HirearchyElement> &elements)
{
    QSet<int> levels;
    int highest = 0;
    for (const HirearchyElement &e : elements) {
        levels.insert(e.level);
        highest = std::max(highest, e.level);
    }
    QStringList missing;
    for (int level = 0; level <= highest && !elements.isEmpty(); ++level)
        if (!levels.contains(level))
            missing << QString::number(level);
    if (!missing.isEmpty())
        return {false, QStringLiteral("Invalid data set.\nMissing levels ") + missing.join(QStringLiteral(", "))};

    QStringList codes;
    QSet<QString> seen;
    bool unique = true;
    int roots = 0;
    for (const HirearchyElement &e : elements) {
        codes << e.uniqueCode;
        if (seen.contains(e.uniqueCode))
            unique = false;
        seen.insert(e.uniqueCode);
        if (e.level == 0)
            ++roots;
    }
    if (roots == 1 && unique && elements.size() > 1)
        return {true, QString()};
    return {false, QStringLiteral("Invalid data set.\nCollected ids ") + codes.join(QStringLiteral(", "))};
}

} // namespace HirearchyData

TreeViewPage::TreeViewPage(QList<HirearchyElement> elements, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("treeViewPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const HirearchyData::TreeCheck check = HirearchyData::checkTree(elements);
    if (!check.drawable) {
        m_message = new QLabel(check.message);
        m_message->setObjectName(QStringLiteral("treeViewMessage"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setStyleSheet(DeviceDetails::normalText().styleSheet());
        layout->addWidget(m_message);
        return;
    }

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("treeViewTree"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Code")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setAlternatingRowColors(true);
    // Node of (level, code) -> its item, to hang each node under its parent one level up.
    QMap<std::pair<int, QString>, QTreeWidgetItem *> items;
    QTreeWidgetItem *root = nullptr;
    for (const HirearchyElement &e : elements) {
        const QStringList columns{e.levelName, e.levelDescription.value_or(QString()), e.uniqueCode};
        QTreeWidgetItem *item = nullptr;
        if (e.level == 0) {
            item = new QTreeWidgetItem(m_tree, columns);
            root = item;
        } else {
            QTreeWidgetItem *parentItem = items.value({e.level - 1, e.parentUniqueCode.value_or(QString())}, root);
            item = new QTreeWidgetItem(parentItem, columns);
        }
        item->setToolTip(0, e.levelDescription.value_or(e.levelName));
        items.insert({e.level, e.uniqueCode}, item);
    }
    m_tree->expandAll();
    layout->addWidget(m_tree);
}

HirearchyView::HirearchyView(std::shared_ptr<FormHeader> linesHeader, std::shared_ptr<FormHeader> headerForm,
                             QWidget *parent)
    : QWidget(parent), m_elements(HirearchyData::prepareDataSet(linesHeader, headerForm)),
      m_page(new TreeViewPage(m_elements, this))
{
    setObjectName(QStringLiteral("hirearchyView"));
}

void HirearchyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const DeviceDetails::Metrics &m = DeviceDetails::metrics();
    const double screenWidth = m.deviceWidth > 0 ? m.deviceWidth : width();
    const double screenHeight = m.deviceHeight > 0 ? m.deviceHeight : height();
    const int w = std::min(width(), qRound(0.8 * screenWidth));
    const int h = std::min(height(), qRound(0.8 * screenHeight));
    m_page->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
