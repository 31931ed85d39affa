#pragma once

#include <QWidget>

class AppBar;
class QToolButton;
class QVBoxLayout;

// The start screen: the instance login form on its "Login" tab and the logged-in sessions on its
// "Sessions" tab, under the title "Instance Login". Without any loaded instance it is the
// Applications screen instead, from which an application is installed.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);

    [[nodiscard]] int selectedTab() const { return m_selectedTab; }
    // 0: "Login", 1: "Sessions". The tab's body is built anew each time.
    void selectTab(int index);
    [[nodiscard]] QWidget *body() const { return m_body; }

private:
    void buildHomeScreen();
    QWidget *buildInitialBodyWidget();
    QWidget *homePageButtonNavBar();

    int m_selectedTab = 0;
    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    QToolButton *m_tabs[2] = {nullptr, nullptr};
};

// Registers the start screen and the OAuth login page under their page names.
void registerLoginScreens();
