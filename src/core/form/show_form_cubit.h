#pragma once

#include "core/form/show_form_state.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/document/form_tab_title.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class FormHeader;
class MenuPath;

// What a tab body is made from.
struct TabBodyRequest {
    std::shared_ptr<FormHeader> formHeader;
    std::optional<Value> screenData;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<MenuPath> menuPath;
    FormTabTitle formTabTitle;
};

// Makes tab bodies (the UI's main form of a tab). The UI implements it; tests fake it. The
// bodies it answers belong to the UI (their parent is the tab view); the core only observes them.
class TabBodyFactory {
public:
    virtual ~TabBodyFactory() = default;
    // Never null: a body that cannot be made throws.
    virtual QObject *buildWidget(const TabBodyRequest &request) = 0;
    // The body inside an even margin of that many logical pixels.
    virtual QObject *withMargin(QObject *body, double margin) = 0;
};

// Loads the document of a child tab (through the cloud form-data loader), with its lists of
// values and script hooks. Null: the tab has no document of its own.
class ChildTabLoader {
public:
    virtual ~ChildTabLoader() = default;
    virtual QCoro::Task<std::shared_ptr<FormHeader>> getDataForOthersTab(std::shared_ptr<AppInstance> appInstance,
                                                                        std::shared_ptr<FormHeader> formHeader,
                                                                        FormViewMode formViewMode,
                                                                        FormTabTitle formTabTitle) = 0;
};

// The display controller of one tab of an open document: loads a child tab's document when the
// tab is not the document's own, builds the tab body, keeps it in the process-wide body cache
// and reports what the tab shows. Line and link controls of the tab drive it too, to show the
// progress and outcome of their requests.
//
// Every failure ends in ShowFormError, never an exception: a load that fails, and a state that
// would have to show a body it does not have.
class ShowFormCubit : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<AppInstance> appInstance;
        QPointer<QObject> screenContext;
        std::shared_ptr<FormHeader> formHeader;
        FormTabTitle formTabTitle;
        bool isRefreshed = false;
        std::shared_ptr<MenuPath> menuPath; // needed when the body is built
        std::optional<Value> screenData;
        std::function<void()> refreshScreen;
        ShowFormState initialState = ShowFormInitial{};
        std::optional<FormViewMode> formViewMode;
    };

    // bodies and childTabs must outlive the controller.
    ShowFormCubit(Setup setup, TabBodyFactory &bodies, ChildTabLoader &childTabs, QObject *parent = nullptr);

    // The first state of a tab built now: Refresh while the form asked for a refresh and is in its
    // refreshed state (the refresh is then marked in progress), else Initial.
    [[nodiscard]] static ShowFormState initialStateFor(bool formIsRefreshed);

    // Loading, then Loaded with a new body (or Error). The flag changes nothing.
    QCoro::Task<void> loadForm(bool refreshed = false);
    // Builds a new body from the current document and answers it (never null; throws instead).
    QObject *getFormWidget(bool refreshedFromBtn = false);
    QObject *buildWidget();

    void emitShowFormLoading();
    void emitShowFormLoaded(QObject *formView);
    void emitShowFormUpdated(QObject *formView, const QString &message);
    void emitShowFormFetchingNewData();
    void emitShowFormFetchingNewDataCompleted(QObject *formView);
    void emitShowFormFetchingNewDataError(QObject *formView, const QString &error);

    [[nodiscard]] const ShowFormState &state() const { return m_state; }
    [[nodiscard]] const std::shared_ptr<FormHeader> &formHeader() const { return m_setup.formHeader; }
    [[nodiscard]] QObject *formView() const { return m_formView; }
    [[nodiscard]] const Setup &setup() const { return m_setup; }

Q_SIGNALS:
    void stateChanged(const ShowFormState &state);

private:
    QCoro::Task<void> loadChildTab();
    void emitState(ShowFormState state);

    Setup m_setup;
    TabBodyFactory &m_bodies;
    ChildTabLoader &m_childTabs;
    QPointer<QObject> m_formView;
    ShowFormState m_state;
    bool m_emitted = false;
};
