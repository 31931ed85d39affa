#pragma once

#include "core/admin/app_actions_service.h"
#include "core/admin/app_actions_state.h"
#include "core/foundation/value.h"
#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <optional>

// The state holder of the App Actions screen and of the login form's database status panel.
// Every administrative action runs as one of its operations and reports through its states:
// Updating, then Updated or UpdateError. It lives on the UI thread; an operation that runs while
// the holder goes ends quietly.
class AppActionsCubit : public QObject {
    Q_OBJECT
public:
    // The schema check and upgrade it runs; the local database's by default.
    struct Schema {
        std::function<bool()> isUpToDate;  // throws when the check cannot be made
        std::function<QString()> update;   // the new version, or a text starting with "error"
    };
    [[nodiscard]] static Schema localSchema();

    AppActionsCubit(std::shared_ptr<AppActionsService> service, QObject *context, Value values = Value::object(),
                    std::optional<QString> actionName = std::nullopt, Schema schema = localSchema(),
                    QObject *parent = nullptr);

    // The holder provided to `context` and the widgets below it: the first one found as a direct
    // child of the context or of one of its ancestors; null when there is none.
    [[nodiscard]] static AppActionsCubit *of(QObject *context);

    [[nodiscard]] const AppActionsState &state() const { return m_state; }
    [[nodiscard]] const std::vector<AppActionsPanel> &panels() const { return m_panels; }
    [[nodiscard]] const std::optional<QString> &actionName() const { return m_actionName; }
    [[nodiscard]] const Value &values() const { return m_values; }
    [[nodiscard]] AppActionsService &service() const { return *m_service; }

    // Initial, then (the application records read again) Loaded with the panels of the field list,
    // or Error "Error in getting form data".
    QCoro::Task<void> getAllData();
    // Loading, then Loaded once the answer of the schema check is stored in the settings state;
    // a check that cannot be made ends in UpdateError and leaves the stored answer as it was.
    QCoro::Task<void> checkDbStatus();
    // Updating "Updating database", then Updated with the new version, or UpdateError when the
    // upgrade fails or answers a text starting with "error".
    QCoro::Task<void> updateDbFromJsonFile();

    // One administrative action's work: reports its steps through the sink and completes with the
    // text shown on success, or fails (std::exception) with the reason.
    using ActionWork = std::function<QCoro::Task<QString>(GenerationProgress::Sink progress)>;
    // Updating with `updatingMessage` (then with each step the work reports), then Updated with the
    // work's text, or UpdateError with `failurePrefix` followed by the reason it failed.
    QCoro::Task<void> runAction(QString updatingMessage, ActionWork work, QString failurePrefix = {});

    // Renumbers the menu paths and their form fields from 1 without gaps (the installed metadata
    // generators' re-sequencing): Updating "Updating database", then Updated with
    // kMenuPathsUpdated, or UpdateError with kDatabaseError and the reason.
    QCoro::Task<void> updateMenuPath();
    // Writes the database definition file of the current schema: Updating "Creating database
    // file", then Updated with kDbFileCreated and the file's path, or UpdateError with
    // kDbFileError and the reason.
    QCoro::Task<void> createDbFile();
    // The Updating text of a step: the step, and "(done of total)" when the step counts.
    [[nodiscard]] static QString progressText(const GenerationProgress &progress);

    // Generates the menu paths and form fields of an installed application (`data`, a
    // ZandoroApplication) from its column descriptors: Updating "Creating REST APIs", then Updated
    // naming the application and what was made, or UpdateError "Error in getting form data : " and
    // the reason (an error reply, no instance and no descriptors are reasons). Data of another
    // kind ends in Error.
    QCoro::Task<void> createRestApis(std::any data);
    // Derives the child paths of the paths of one application and back-end kind that share key
    // fields; the Oracle EBS paths when either is absent. Updating "Menu Path for Oracle EBS", then
    // Updated with what was made, or UpdateError "Error in getting form data : " and the reason.
    QCoro::Task<void> createMenuPathsWithParentPathForAll(std::optional<QString> applicationCode = std::nullopt,
                                                          std::optional<EntityType> entityType = std::nullopt);
    // Runs the form action `actionKey` (a text) with the texts typed into its inputs: Updating
    // with the key, then Updated "<key> is successfully complete", or UpdateError "Error in
    // getting form data : " and the reason (missing input among them). A key of another kind
    // ends in Error.
    QCoro::Task<void> completeAppActionWithForm(std::any actionKey);

    static inline const QString kCreatingRestApis = QStringLiteral("Creating REST APIs");
    static inline const QString kRestApisCreated = QStringLiteral("\nREST APIs are successfully created for  ");
    static inline const QString kMenuPathForEbs = QStringLiteral("Menu Path for Oracle EBS");
    static inline const QString kChildPathsCreated =
        QStringLiteral("\nChild menu paths are successfully created for Oracle EBS");
    static inline const QString kFormDataErrorPrefix = QStringLiteral("Error in getting form data : ");

    static inline const QString kFormDataError = QStringLiteral("Error in getting form data");
    static inline const QString kUpdatingDatabase = QStringLiteral("Updating database");
    static inline const QString kDatabaseUpdated = QStringLiteral("\nDatabase is successfully updated with version ");
    static inline const QString kDatabaseError = QStringLiteral("Error in updating database : ");
    static inline const QString kMenuPathsUpdated = QStringLiteral("\nMenu paths have been sucessfully updated");
    static inline const QString kCreatingDbFile = QStringLiteral("Creating database file");
    static inline const QString kDbFileCreated = QStringLiteral("\nDatabase files are successfully created @ ");
    static inline const QString kDbFileError = QStringLiteral("Error in creating database file : ");

Q_SIGNALS:
    void stateChanged(const AppActionsState &state);

private:
    void emitState(AppActionsState::Kind kind, QString message = {});
    // runAction, with `failurePrefix` in front of the reason of a failure.
    QCoro::Task<void> runReported(QString updatingMessage, QString failurePrefix, ActionWork work);

    std::shared_ptr<AppActionsService> m_service;
    QPointer<QObject> m_context;
    Value m_values;
    std::optional<QString> m_actionName;
    Schema m_schema;
    std::vector<AppActionsPanel> m_panels;
    AppActionsState m_state;
};
