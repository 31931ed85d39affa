#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What the system told the user during this run, newest first. Each entry is an expandable box
// headed by its key; open, it shows the message as text that can be selected and copied (not cut
// or replaced). The newest entry starts open. The search button shows a filter field that keeps
// the entries whose key or message holds its text. Entries are built a batch at a time as the
// user asks for older ones, so a long run's log opens at once.
class SessionLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBatch = 100;

    explicit SessionLogScreen(QWidget *parent = nullptr);

    struct Entry {
        QString key; // as the user reads it, without the hidden sequence
        QString message;
        int id = 0; // its place in the log, oldest 0: two entries may read the same key
    };
    // The entries shown and to be shown (the filter applied), newest first.
    [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }
    // How many of them are built.
    [[nodiscard]] int builtEntries() const { return m_built; }
    void setFilter(const QString &text);
    void showOlder();

    static void install();

private:
    void rebuild();
    QWidget *entryBox(const Entry &entry, bool expanded);

    std::vector<Entry> m_all;
    std::vector<Entry> m_entries;
    int m_built = 0;
    QLineEdit *m_filter = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QPushButton *m_older = nullptr;
};
