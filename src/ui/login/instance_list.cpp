/*
 * Fills a combo box with the configured instances and reports the chosen id to a callback. fill
 * runs once, in the constructor; refreshLocks later updates only the marks of existing rows. User
 * picks arrive through the activated signal and calls from code go straight to choose, so both
 * take the same path.
 */
#include "ui/login/instance_list.h"

#include "core/login/login_form_model.h"
#include "ui/kit/material_icon.h"

#include <QFontMetrics>
#include <QIcon>

InstanceListWidget::InstanceListWidget(double width, OnChange onChange, std::optional<qint64> selectedId,
                                       std::optional<QMargins> inset, QWidget *parent)
    : QComboBox(parent), m_onChange(std::move(onChange)), m_selectedId(selectedId)
{
    setObjectName(QStringLiteral("instanceLov"));
    setAccessibleName(QStringLiteral("Instance Name"));
    setPlaceholderText(QStringLiteral("Instance Name"));
    setMaximumWidth(static_cast<int>(width));
    setMinimumHeight(40);
    if (inset)
        setContentsMargins(*inset);
    fill(width);
    connect(this, &QComboBox::activated, this, &InstanceListWidget::choose);
}

void InstanceListWidget::fill(double width)
{
    // Keeps 45 pixels free beside the text: a width of 300 leaves 255, and anything below 45
    // leaves 0 rather than a negative width.
    const int textWidth = std::max(0, static_cast<int>(width) - 45);
    const QFontMetrics metrics(font());
    int selected = -1;
    for (const InstanceListEntry &entry : InstanceList::entries()) {
        // An entry without an id stores an invalid variant, which choose turns back into an empty
        // optional.
        addItem(metrics.elidedText(entry.label, Qt::ElideRight, textWidth),
                entry.id ? QVariant::fromValue(*entry.id) : QVariant());
        setItemData(count() - 1, entry.key, keyRole);
        markLock(count() - 1, entry);
        if (m_selectedId && entry.id == m_selectedId)
            selected = count() - 1;
    }
    // With no match this is -1, which leaves nothing chosen and shows the placeholder.
    setCurrentIndex(selected);
}

void InstanceListWidget::markLock(int index, const InstanceListEntry &entry)
{
    setItemData(index, entry.secretsLocked ? entry.label + QStringLiteral(" (stored secrets locked)") : entry.label,
                Qt::ToolTipRole);
    // The empty icon removes a lock set earlier.
    setItemIcon(index, entry.secretsLocked
                           ? MaterialIcon::icon(QStringLiteral("lock"), 18, QColor(0xb7, 0x1c, 0x1c))
                           : QIcon());
}

void InstanceListWidget::refreshLocks()
{
    for (const InstanceListEntry &entry : InstanceList::entries()) {
        // Matched by key, not by position, so a changed order does no harm; entries without a row
        // are skipped.
        const int index = indexOfKey(entry.key);
        if (index >= 0)
            markLock(index, entry);
    }
}

int InstanceListWidget::indexOfKey(const QString &key) const
{
    return findData(key, keyRole);
}

void InstanceListWidget::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    // setCurrentIndex does not emit activated, so this cannot call choose again. The callback runs
    // even when the same entry is chosen twice.
    if (currentIndex() != index)
        setCurrentIndex(index);
    const QVariant id = itemData(index);
    m_selectedId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    if (m_onChange)
        m_onChange(m_selectedId);
}
