#pragma once

#include "core/document/form_tab_title.h"
#include "core/form/form_screen_other_tab.h"
#include "core/form/show_form_cubit.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class FormHeader;
class FormScreenController;
class ProgressHandle;
class QStackedLayout;

// Makes the body of one tab (MainForm): the tab's records in the layout they call for. Owned by
// its tab view; remembers that a tab once showed a single record, so it keeps showing one.
class MainFormFactory : public TabBodyFactory {
public:
    MainFormFactory(QWidget *host, bool linksAsButtons) : m_host(host), m_linksAsButtons(linksAsButtons) {}
    QObject *buildWidget(const TabBodyRequest &request) override;
    QObject *withMargin(QObject *body, double margin) override;
    // The document the screen was given to show (a pinned or side-panel copy), handed to every
    // body as its top-level document; none while the screen shows its controller's own.
    void setTopLevelFormHeader(std::shared_ptr<FormHeader> document) { m_topLevel = std::move(document); }

private:
    QWidget *m_host;
    std::shared_ptr<FormHeader> m_topLevel;
    bool m_linksAsButtons;
    bool m_onceSingle = false;
};

// One tab of the entity form screen: makes the tab's display controller, loads the tab (the
// document's own data, or a child tab's through the child loader) and shows what the controller
// reports: progress while it loads, the body when loaded, and the progress pop-up and notices of
// the requests made from inside the tab.
class FormTabView : public QWidget {
    Q_OBJECT
public:
    FormTabView(FormScreenController &screen, FormTabTitle tab, bool isRefreshed, QWidget *parent = nullptr);
    ~FormTabView() override;

    [[nodiscard]] ShowFormCubit *cubit() const { return m_cubit; }
    [[nodiscard]] const FormTabTitle &tab() const { return m_tab; }
    // Starts the first load (the screen calls it when the tab is first shown).
    void ensureLoaded();

private:
    void render(const ShowFormState &state);
    void showBody(QObject *body);
    void closeProgress();

    FormTabTitle m_tab;
    MainFormFactory m_bodies;
    FormScreenOtherTabLoader m_childTabs;
    ShowFormCubit *m_cubit = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_status = nullptr;
    QPointer<QWidget> m_body;
    std::unique_ptr<ProgressHandle> m_popUp;
    bool m_loadStarted = false;
};
