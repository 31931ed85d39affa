#pragma once

#include "core/form/form_header_state.h"
#include "core/form/form_screen_controller.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppBar;
class FormTabView;
class Page;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;

// The screen of one open business document: a title bar with the document title and its action
// row (save, fold or expand, the form menu), one tab per section of the document, and the dock of
// pinned forms with the form message box at the bottom. What it shows follows the form controller:
// progress while it loads, the loaded form, the error and access-denied views. The logic lives in
// its FormScreenController; the screen renders and forwards presses.
class EntityFormScreen : public QWidget {
    Q_OBJECT
public:
    EntityFormScreen(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup, QWidget *parent = nullptr);
    ~EntityFormScreen() override;

    // Makes this the form screen that the other screens open through FormScreens and the form
    // dialog shows, and the lines tab the view of the line-form dialog.
    static void install();

    [[nodiscard]] FormScreenController &controller() const { return *m_controller; }
    // The page that holds the screen's content (notices attach to it).
    [[nodiscard]] Page *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState(const FormHeaderState &state);
    void render(const FormHeaderState &state);
    void buildLoadedForm(const FormHeaderState &state);
    void rebuildTabs(bool isRefreshed);
    QWidget *makeActionRow(const QColor &color);
    void refreshActionRow();
    void showTab(int index);
    void closeScreen();

    FormScreenController *m_controller = nullptr;
    Page *m_page = nullptr;
    AppBar *m_appBar = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_loadedForm = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_accessDenied = nullptr;
    QWidget *m_unknown = nullptr;
    QWidget *m_tabBand = nullptr;
    QHBoxLayout *m_tabBandLayout = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabStack = nullptr;
    QPointer<QWidget> m_actionRow;
    QList<FormTabView *> m_tabViews;
    QList<FormTabTitle> m_builtTabs;
    std::shared_ptr<FormHeader> m_builtFor;
};
