#pragma once

#include "core/document/form_tab_title.h"
#include "core/form/form_header_state.h"
#include "core/form/form_pending_edits.h"
#include "core/form/form_screen_rules.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class AppInstance;
class FormHeader;
class FormSession;
class FormHeaderBloc;
class MenuPath;
class ProgressHandle;

// What an entity form screen is opened with.
struct FormScreenSetup {
    // Takes the REST road for tabs and saves whatever the document's back-end kind.
    bool isCloud = false;
    std::shared_ptr<MenuPath> menuPath;
    // Inside a dialog or a side panel: no outer title bar and no dock.
    bool isEmbedded = false;
    // A document to show instead of the controller's (a pinned copy, a side-panel copy).
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<AppInstance> appInstance;
    bool isPopup = false;
};

// The logic of one entity form screen, apart from its widgets: what the body shows for each
// state of the form controller, the title and tabs, the edit rule and form menu, saving, the
// header actions, pinning, and the reports of saves, prints and exports (session log, form
// message box, snack bars, progress pop-up). The screen widget renders from it and forwards input.
//
// `context` is the screen widget (or a stand-in object in tests): dialogs and notices open on its
// behalf, and once it is gone, results of awaited steps are dropped. The controller shares the form
// controller with the screen's opener; it never owns the screen.
class FormScreenController : public QObject {
    Q_OBJECT
public:
    enum class Body { progress, loadedForm, error, accessDenied, unknown };
    enum class SaveOutcome { declined, formNotShown, notSaved, handedOver };
    enum class DeleteOutcome { cancelled, deleted, failed, unknown, screenGone };

    FormScreenController(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup, QObject *context,
                         QObject *parent = nullptr);
    ~FormScreenController() override;

    [[nodiscard]] static Body bodyFor(const FormHeaderState &state);
    // The document a state carries, for the states that show the loaded form.
    [[nodiscard]] static std::shared_ptr<FormHeader> documentOf(const FormHeaderState &state);

    [[nodiscard]] FormHeaderBloc *bloc() const { return m_bloc.get(); }
    [[nodiscard]] const FormScreenSetup &setup() const { return m_setup; }
    // The controller's current document.
    [[nodiscard]] std::shared_ptr<FormHeader> blocDocument() const;
    // The document the screen shows: the one it was given, else the first loaded one.
    [[nodiscard]] const std::shared_ptr<FormHeader> &shownDocument() const { return m_shownDocument; }
    [[nodiscard]] const QList<FormTabTitle> &tabTitles() const { return m_tabTitles; }
    [[nodiscard]] const QString &docTitle() const { return m_docTitle; }
    // What this form keeps while it is shown (new record or not, title, tabs); shared with its
    // form service.
    [[nodiscard]] const std::shared_ptr<FormSession> &session() const { return m_session; }
    [[nodiscard]] const QStringList &missingFields() const { return m_missingFields; }

    // Reacts once to a new state of the form controller: the reports and notices of the screen.
    void handleState(const FormHeaderState &state);
    // Readies the loaded form for a state that shows it: keeps the shown document, installs the
    // header action dispatcher, recomputes tabs and title, marks a document that may not be
    // edited read-only. Answers the tabs to show.
    const QList<FormTabTitle> &prepareLoadedForm(const FormHeaderState &state);
    // Whether the shown document holds edits that no save has taken: what a save would still send
    // differs from what it held when it was loaded or last saved.
    [[nodiscard]] bool hasUnsavedEdits() const;
    // Whether any open form screen (only those inside `within`, when given) holds such edits:
    // leaving them asks first.
    [[nodiscard]] static bool anyUnsavedEdits(const QObject *within = nullptr);
    // The screen tells whether the loaded form is on screen (a save needs it).
    void setFormShown(bool shown) { m_formShown = shown; }

    // The edit rule over the controller's document and the screen's menu path, while the loaded
    // form is on screen: a page without its record offers no editing.
    [[nodiscard]] bool allowEdit() const;
    [[nodiscard]] std::vector<FormScreenRules::FormMenuEntry> menuEntries() const;

    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    // Folds or expands every group and fetches the document again to redraw it.
    void setExpanded(bool expanded);
    // Asks the form controller to show its document again (tabs ask for it after their changes).
    void refreshScreen();

    // Derives values, checks the required fields (asking whether to save anyway), then hands the
    // document to the form controller on its save road.
    QCoro::Task<SaveOutcome> saveForm();
    // The header action dispatcher; save and pin are started, delete is awaited.
    QCoro::Task<void> completeFormFunction(FormAction action, QObject *context);
    // Pins the shown document to the window dock; answers the dock key, empty when nothing was pinned.
    QString pinToDock();
    // Confirms and deletes the record; only a delete that went through closes the screen.
    QCoro::Task<DeleteOutcome> deleteRecord(QObject *context);

Q_SIGNALS:
    // The record was deleted: the screen closes its page.
    void closeRequested();

private:
    SaveOutcome saveTheForm();
    void noteSavedEdits(const FormHeaderState &state);
    static std::vector<FormScreenController *> &liveControllers();
    void reportSave(const FormHeaderState &state);
    void closeProgress();
    void snackBar(const QString &text, const QColor &color) const;
    static QCoro::Task<void> dispatch(QPointer<FormScreenController> self, FormAction action, QPointer<QObject> context);

    std::shared_ptr<FormHeaderBloc> m_bloc;
    FormScreenSetup m_setup;
    QPointer<QObject> m_context;
    std::shared_ptr<FormHeader> m_shownDocument;
    std::shared_ptr<FormSession> m_session;
    QList<FormTabTitle> m_tabTitles;
    QString m_docTitle;
    QStringList m_missingFields;
    bool m_isExpanded = false;
    bool m_formShown = false;
    // Size of the session log when each save still unanswered was handed over, oldest first:
    // lines beyond it were written by that save.
    std::deque<qsizetype> m_saveLogMarks;
    std::unique_ptr<ProgressHandle> m_progress;
    // What was pending when the document was loaded or saved.
    FormPendingEdits::Baseline m_savedEdits;
};
