#pragma once

#include "core/admin/app_actions_state.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/session/stored_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <vector>

// Builds the button list of the App Actions screen (the catalogue of administrative actions, or
// the input form of one form action), groups it into panels, and opens the screen.
class AppActionsService {
public:
    // The catalogue of actions, in order; the catalogue installs its own. Without one the
    // service offers the actions built into it (the schema upgrade).
    using Catalogue = std::function<std::vector<FieldArgs>()>;
    // The input fields of a named form action; empty for a name that is none.
    using FormActionInputs = std::function<std::vector<FieldArgs>(const QString &actionName)>;
    static Catalogue setCatalogue(Catalogue catalogue);
    static FormActionInputs setFormActionInputs(FormActionInputs inputs);
    // A catalogue entry: a link-styled button named `name`, pressable when `enabled`, asking
    // "Confirm Action" first when `confirm`, running `launcher`.
    [[nodiscard]] static FieldArgs actionButton(const QString &name, bool enabled, bool confirm, FieldButtonAction launcher);
    // The built-in catalogue.
    [[nodiscard]] static std::vector<FieldArgs> builtInCatalogue();

    // The schema upgrade, through the page's state holder.
    static QCoro::Task<void> completeUpdateDataBase(QObject *context, std::any argument);
    // The speech-synthesis sample: "Creating File" while it runs, then what came of it.
    static QCoro::Task<void> completeCreateAudio(QObject *context, std::any argument);

    // Renames the column AppInstance of report_header to login_key. Answers whether the statement
    // ran; when it did not, `failure` (when given) gets the database's reason.
    static bool updateTableDefinitionSQL(QString *failure = nullptr);
    static inline const char *const kQueryTableStatement = "ALTER TABLE report_header ReName AppInstance TO login_key  ;";

    // The fields of the last build; empty until the first.
    [[nodiscard]] const std::vector<FieldArgs> &fields() const { return m_fields; }
    // The panels of the field list; the list is built on the first call (by the named action's
    // inputs, else the catalogue) and kept, so later calls show the same fields and texts.
    [[nodiscard]] std::vector<AppActionsPanel> getFormWidgets(const std::optional<QString> &actionName);
    // Replaces the field list by the named form action's inputs, or the catalogue when that has
    // none; answers it.
    const std::vector<FieldArgs> &getAllFormFields(const std::optional<QString> &actionName);

    // Groups fields into panels, groups in the order they first occur, fields in list order.
    [[nodiscard]] static std::vector<AppActionsPanel> panelsOf(const std::vector<FieldArgs> &fields);
    [[nodiscard]] static SubListContainerName subListContainerName(const QString &name);

    // Save Document: stores the given values through the one writer of typed texts
    // (StoredSettings::write) and says what came of it: "Form is successfully saved" only when they
    // were written; kNothingToSave when there are none (the screen's own map is empty); kNotSaved
    // and the reason when there is no store or it cannot be written. Answers whether values were
    // written.
    static bool saveTheForm(QObject *context, QSettings *prefs, const QList<StoredSettings::TypedText> &inputs);
    static inline const QString kSaved = QStringLiteral("Form is successfully saved");
    static inline const QString kNothingToSave = QStringLiteral("Nothing was saved: this page keeps no values");
    static inline const QString kNotSaved = QStringLiteral("The form was not saved: ");

    // Opens the screen with the catalogue, or with one form action's inputs.
    static void navigateToAppActions(QObject *context);
    static void navigateToSpecificAppAction(QObject *context, const QString &actionName);
    // The key under which the page request carries the action name.
    static inline const char *const kActionNameKey = "actionName";

private:
    std::vector<FieldArgs> m_fields;
};
