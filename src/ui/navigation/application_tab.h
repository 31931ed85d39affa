#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

class QStackedWidget;

// The outer page view of the application: one page per main tab, in tab order, without a tab
// strip. Pages are reached by swiping on touch screens; here by Ctrl+Page Down / Ctrl+Page Up.
class ApplicationTab : public QWidget {
    Q_OBJECT
public:
    using Tabs = QList<std::pair<QString, QPointer<QObject>>>;

    // Takes the pages of the tabs that are widgets (the caller hands ScreenState's main tabs).
    explicit ApplicationTab(const Tabs &tabs, QWidget *parent = nullptr);

    [[nodiscard]] int count() const;
    [[nodiscard]] int currentIndex() const;
    void setCurrentIndex(int index);
    [[nodiscard]] QWidget *currentPage() const;
    [[nodiscard]] QStringList pageNames() const { return m_names; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStackedWidget *m_pages;
    QStringList m_names;
};
