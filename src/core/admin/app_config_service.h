#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class FormHeader;
class MenuFormField;

// The values the Settings page has saved so far, by key in the order first saved. An absent text
// means "remove the key". Kept for the life of the page: each save writes every entry again.
class AppConfigSaveMap {
public:
    void put(const QString &key, std::optional<QString> text);
    [[nodiscard]] const QList<QPair<QString, std::optional<QString>>> &entries() const { return m_entries; }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<QPair<QString, std::optional<QString>>> m_entries;
};

// One heading of the Settings form and its fields, in form order.
struct AppConfigGroup {
    QString name;    // the group's name: Display, Settings, Interface, Dynamics365, Actions
    QString heading; // what the card shows: the name, "Dynamics 365" for Dynamics365
    std::vector<std::shared_ptr<MenuFormField>> fields;
};

// The Settings page's work: the settings fields with the stored values, their groups, and
// writing the changed values back to the preferences store by their kind.
class AppConfigService {
public:
    // prefs: the preferences store; null means the app's (SettingsState::prefs).
    explicit AppConfigService(std::shared_ptr<QSettings> prefs = nullptr);

    // The stored settings in form order, then the "App Actions" button. Made once per service.
    const std::vector<std::shared_ptr<MenuFormField>> &getAllFormFields();

    // Reads every setting's stored value into the header (its formData and formFields) and the
    // field's current value; a key never saved shows an empty field. Answers the groups in order of
    // their first field. Throws when there is no preferences store.
    std::vector<AppConfigGroup> getFormWidgets(FormHeader &header);

    // Puts the text of every field changed on the form into the save map and the header, then
    // writes the whole save map to the store, each text by its field's kind
    // (StoredSettings::write). Throws when the store cannot be written.
    void saveTheForm(FormHeader *header, AppConfigSaveMap &saveMap);

    // The group of a preferences key.
    [[nodiscard]] static QString subListContainerName(const QString &name);
    // The text a field shows for a stored value: a switch as "1" or "0", anything else as its text.
    [[nodiscard]] static QString shownText(const MenuFormField &field, const QVariant &stored);

private:
    [[nodiscard]] QSettings &store() const;

    std::shared_ptr<QSettings> m_prefs;
    std::vector<std::shared_ptr<MenuFormField>> m_fields;
};

enum class AppConfigStatus { initial, loaded, error };

struct AppConfigState {
    AppConfigStatus status = AppConfigStatus::initial;
    std::vector<AppConfigGroup> groups;
    std::shared_ptr<FormHeader> formHeader;
};

// The state of the Settings page: initial, then loaded with the groups and the form's header, or
// the error "Error in getting form data".
class AppConfigCubit : public QObject {
    Q_OBJECT
public:
    explicit AppConfigCubit(std::shared_ptr<AppConfigService> service, QObject *parent = nullptr);

    [[nodiscard]] const AppConfigState &state() const { return m_state; }
    [[nodiscard]] AppConfigService &service() const { return *m_service; }

    // Loads the form afresh: initial, then loaded or error.
    void getAllData();

Q_SIGNALS:
    void stateChanged(const AppConfigState &state);

private:
    void setState(AppConfigState state);

    std::shared_ptr<AppConfigService> m_service;
    AppConfigState m_state;
};

inline const QString kAppConfigLoadError = QStringLiteral("Error in getting form data");
inline const QString kAppConfigSaved = QStringLiteral("Form is successfully saved");
inline const QString kAppActionsField = QStringLiteral("App Actions");
