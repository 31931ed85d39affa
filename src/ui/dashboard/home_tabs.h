#pragma once

#include <QString>
#include <QTabWidget>

// The tab row of the home screens: icon and caption in the header text colour on the header
// colour, the chosen tab marked in orange; it scrolls on screens narrower than 600.
class HomeTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit HomeTabs(double screenWidth, QWidget *parent = nullptr);
    void addHomeTab(QWidget *page, const QString &icon, const QString &caption);
    [[nodiscard]] bool scrolls() const;
};
