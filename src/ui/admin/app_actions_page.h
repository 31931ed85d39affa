#pragma once

#include "core/admin/app_actions_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppActionsCubit;
class AppActionsService;
class AppBar;
class Page;
class QStackedLayout;
class QToolButton;

// The App Actions screen: the administrative actions in titled panels (the catalogue, or one form
// action's inputs when opened for it). Its state holder is provided to the page and everything on
// it; the actions' progress and outcome appear as notices at the bottom of the page, and the save
// action turns into a progress ring while an action runs.
class AppActionsPage : public QWidget {
    Q_OBJECT
public:
    explicit AppActionsPage(std::optional<QString> actionName = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] AppActionsCubit *cubit() const { return m_cubit; }
    [[nodiscard]] QString title() const;

    // Registers the screen under its page name.
    static void install();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState(const AppActionsState &state);
    // Builds the panels anew when the window crossed the width at which fields put their labels
    // beside their inputs instead of above them; the inputs keep their texts.
    void followWindowWidth();
    void showBody(QWidget *body);
    [[nodiscard]] QWidget *loadingView();
    [[nodiscard]] QWidget *panelView(const std::vector<AppActionsPanel> &panels);
    void saveDocument();

    std::optional<QString> m_actionName;
    AppActionsCubit *m_cubit;
    AppBar *m_bar = nullptr;
    Page *m_page = nullptr;
    QToolButton *m_save = nullptr;
    QWidget *m_ring = nullptr;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_panels;  // the panel view of the last load, kept while actions run
    bool m_loadRequested = false;
    bool m_panelsWide = false;        // whether the panels were built for a wide window
    bool m_widthCheckQueued = false;
};
