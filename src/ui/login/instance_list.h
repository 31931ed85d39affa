#pragma once

#include <QComboBox>
#include <QMargins>

#include <functional>
#include <optional>

struct InstanceListEntry;

// The drop-down of configured instances ("instanceLov"). Each entry carries its key
// ("Instance_<label>_<id>") under keyRole, so tools and tests find an entry by it.
class InstanceListWidget : public QComboBox {
    Q_OBJECT
public:
    static constexpr int keyRole = Qt::UserRole + 1;
    using OnChange = std::function<void(std::optional<qint64>)>;

    InstanceListWidget(double width, OnChange onChange, std::optional<qint64> selectedId,
                       std::optional<QMargins> inset = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<qint64> selectedId() const { return m_selectedId; }
    // The index of the entry with this key, or -1.
    [[nodiscard]] int indexOfKey(const QString &key) const;
    // Chooses an entry as a user would.
    void choose(int index);
    // Marks (a lock icon, a tooltip) the entries whose stored secrets could not be opened, and
    // clears the mark of those opened since.
    void refreshLocks();

private:
    void fill(double width);
    void markLock(int index, const InstanceListEntry &entry);

    OnChange m_onChange;
    std::optional<qint64> m_selectedId;
};
