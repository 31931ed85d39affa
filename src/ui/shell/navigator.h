#pragma once

#include "core/shell/shell_services.h"

#include <QStackedWidget>

#include <functional>

// The page stack of a window: push, pop and replace-all. A page whose construction throws is
// reported and replaced by the error page, so one failing screen never takes the window down.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;

    explicit Navigator(QWidget *parent = nullptr);

    // Builds the page and puts it on top; answers the page shown (the error page on failure).
    QWidget *push(const PageFactory &factory);
    // Removes the top page unless it is the only one; answers whether one was removed.
    bool pop();
    // Removes every page and shows only the new one.
    QWidget *replaceAll(const PageFactory &factory);
    // Removes the pages under the page that holds w, which becomes the first: Back no longer
    // reaches them (the screens of a session that was ended).
    void dropPagesBelow(QWidget *w);

    [[nodiscard]] int depth() const { return count(); }
    [[nodiscard]] QWidget *top() const { return currentWidget(); }

    // The nearest navigator holding w, and the outermost one.
    [[nodiscard]] static Navigator *of(QObject *w);
    [[nodiscard]] static Navigator *rootOf(QObject *w);

Q_SIGNALS:
    void pageChanged(QWidget *page);

private:
    QWidget *build(const PageFactory &factory);
    void showPage(QWidget *page);
    void updateBackButtons();
};

// Makes the pages that the core opens by name. Screens register here; the shell registers
// stand-ins for screens that are not built yet so every road can already be followed.
namespace PageRegistry {

using Factory = std::function<QWidget *(const PageRequest &)>;

// Registers (or replaces) the factory of a name; answers the one it replaced, if any.
Factory add(const QString &name, Factory factory);
[[nodiscard]] bool contains(const QString &name);
// The page made for a name nobody registered (a screen that is not built yet); without one,
// create throws. Answers the one it replaced.
Factory setUnbuilt(Factory factory);
// Makes the page; for a name nobody registered, the unbuilt page, else std::runtime_error.
[[nodiscard]] QWidget *create(const PageRequest &request);

} // namespace PageRegistry

// The window's side of ShellNavigation: pages by name on the navigator of the context.
class NavigatorService : public ShellNavigation {
public:
    void push(QObject *context, const PageRequest &request) override;
    void replaceAll(QObject *context, const PageRequest &request) override;

    // The navigator used when the context lies in no navigator (a call from a service).
    void setFallback(Navigator *navigator) { m_fallback = navigator; }

private:
    Navigator *m_fallback = nullptr;
};
