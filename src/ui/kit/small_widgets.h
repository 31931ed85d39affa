#pragma once

#include <QCoro/QCoroTask>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

class AppInstance;
class QToolButton;

// Texts and an icon in the app's standard sizes.
class ZanText : public QLabel {
    Q_OBJECT
public:
    explicit ZanText(const QString &text, QWidget *parent = nullptr);
};

class ZanSmallText : public QLabel {
    Q_OBJECT
public:
    explicit ZanSmallText(const QString &text, QWidget *parent = nullptr);
};

class ZanIcon : public QLabel {
    Q_OBJECT
public:
    ZanIcon(const QString &icon, const QColor &color, QWidget *parent = nullptr);
};

// A count on a small rounded label, 8 from the top and 12 from the right of the view it sits on.
class SimpleBadge : public QWidget {
    Q_OBJECT
public:
    SimpleBadge(QWidget *child, const QColor &color, QWidget *badgeContent, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
    QWidget *m_badge;
};

// The square holder of a module menu element: 10 font units on wide windows, 8 on narrow ones.
class ZanMenuButtonContainer : public QWidget {
    Q_OBJECT
public:
    explicit ZanMenuButtonContainer(QWidget *element, QWidget *parent = nullptr);
};

// The title bar of the list and settings screens; with hideAppBar it takes no room at all.
class ScreenAppBar : public QFrame {
    Q_OBJECT
public:
    ScreenAppBar(const QString &title, const QList<QWidget *> &actions, bool hideAppBar = false,
                 QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

private:
    bool m_hidden;
};

// What the title controls do; the shell and the dashboards fill these in at start.
struct ScreenTitleActions {
    std::function<void(QObject *context)> back;
    std::function<void(QObject *context, std::shared_ptr<AppInstance> instance)> navigateToDashboard;
    std::function<void(QObject *context)> restart;
    std::function<void(QObject *context)> showAllDashboards;
    // Whether an open form holds changes that leaving would discard: any open form, or only those
    // on the page of `context` (the page the back arrow leaves).
    std::function<bool(QObject *context, bool onlyThisPage)> hasUnsavedChanges;

    // Installed at all: the window's root gives every action at once.
    explicit operator bool() const { return back || navigateToDashboard || restart || showAllDashboards || hasUnsavedChanges; }
};

// The title bar content of the form and search screens: a back arrow, the dashboard and restart
// controls (a row of buttons on windows wider than 600, a menu otherwise) and the title.
class ScreenTitle : public QWidget {
    Q_OBJECT
public:
    enum class Form { buttons, menuRow, menuWrap };

    explicit ScreenTitle(const QString &title, std::shared_ptr<AppInstance> instance = nullptr,
                         QWidget *parent = nullptr);

    static ScreenTitleActions setActions(ScreenTitleActions actions);
    [[nodiscard]] Form form() const { return m_form; }
    [[nodiscard]] const std::shared_ptr<AppInstance> &appInstance() const { return m_instance; }

    // The controls; leaving a form (back, to a dashboard, restarting) asks first when changes
    // would be lost.
    QCoro::Task<> goBack();
    QCoro::Task<> currentDashboard();
    QCoro::Task<> restart();
    void allDashboards();

    // Whether the user lets every open form's unsaved changes go (closing the window): true
    // at once when there are none, else the answer to the question Back asks.
    static QCoro::Task<bool> mayDiscardAll(QObject *context);

private:
    QCoro::Task<bool> mayDiscard(bool onlyThisPage);

    std::shared_ptr<AppInstance> m_instance;
    Form m_form;
};
