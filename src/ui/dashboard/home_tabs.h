#pragma once

#include <QString>
#include <QTabWidget>

// The tab row of the home screens: icon and caption in the header text colour on the header
// colour, the chosen tab marked in orange; it scrolls when narrower than 600, or than its tabs.
class HomeTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit HomeTabs(double screenWidth, QWidget *parent = nullptr);
    void addHomeTab(QWidget *page, const QString &icon, const QString &caption);
    [[nodiscard]] bool scrolls() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The least width the row asks of its page: narrower than any phone's.
    static constexpr int kNarrowest = 160;
};
