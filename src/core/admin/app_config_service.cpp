/*
 * Fills the settings form from the preferences store, sorts its fields into groups and writes
 * edits back. The service makes its field objects once and shares them between the header and the
 * groups, so the default value set while loading is what a later save compares the typed text
 * with. The form therefore has to be loaded into a header before that header is saved. The cubit
 * turns each load into emitted states, while a save goes straight to the service it exposes.
 */
#include "core/admin/app_config_service.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/metadata/menu_form_field.h"
#include "core/session/app_config_model.h"
#include "core/session/settings_state.h"
#include "core/session/stored_settings.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcAppConfig, "pontum.settings.screen")

namespace {

QString nameOf(const MenuFormField &field)
{
    return field.name.value_or(QString());
}

// The input type is optional and an absent one equals neither value, so a field without a type is
// handled as plain text.
bool isSwitch(const MenuFormField &field)
{
    return field.inputType == InputType::switchField || field.inputType == InputType::checkBox;
}

} // namespace

// A key saved again keeps its first place and takes the new text: putting A=1, B=2, A=3 leaves
// A=3, B=2. No key therefore occurs twice in what a save writes.
void AppConfigSaveMap::put(const QString &key, std::optional<QString> text)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(text);
            return;
        }
    }
    m_entries.append({key, std::move(text)});
}

AppConfigService::AppConfigService(std::shared_ptr<QSettings> prefs) : m_prefs(std::move(prefs))
{
}

// The fallback is looked up on each call, so a service made before the app's store is open can use
// it once it is.
QSettings &AppConfigService::store() const
{
    QSettings *prefs = m_prefs ? m_prefs.get() : SettingsState::instance().prefs.get();
    if (!prefs)
        throw std::runtime_error("the preferences store is not open");
    return *prefs;
}

// The empty list marks "not built yet". The button is added on every build, so the list cannot be
// empty afterwards and later calls return the same objects, with the state the last load left in
// them.
const std::vector<std::shared_ptr<MenuFormField>> &AppConfigService::getAllFormFields()
{
    if (m_fields.empty()) {
        AppConfigModel model;
        for (MenuFormField &field : model.formFields)
            m_fields.push_back(std::make_shared<MenuFormField>(std::move(field)));
        auto actions = std::make_shared<MenuFormField>(kAppActionsField);
        actions->inputType = InputType::button;
        actions->label = kAppActionsField;
        m_fields.push_back(std::move(actions));
    }
    return m_fields;
}

// Names are compared exactly, letter case included. A key in none of the lists falls through to
// Actions, so a new setting appears there until its name is added to a list above.
QString AppConfigService::subListContainerName(const QString &name)
{
    static const QStringList display{
        QStringLiteral("ApplicationName"),     QStringLiteral("SelectedColorSchemeName"),
        QStringLiteral("SearchResultDisplayType"), QStringLiteral("DefaultMainDashboard"),
        QStringLiteral("SearchResultLimit"),   QStringLiteral("NoOfElementsOnTitle"),
        QStringLiteral("ShowExpansionTileForMenus"), QStringLiteral("UseMultiColorTheme"),
        QStringLiteral("ShowBackGroundImage")};
    static const QStringList settings{
        QStringLiteral("PosTerminalId"),          QStringLiteral("DefaultEmployeeName"),
        QStringLiteral("DefaultEmployeeId"),      QStringLiteral("DefaultOrganizationCode"),
        QStringLiteral("ShowOnlyDefinedTabsOracle"), QStringLiteral("ShowOnlyDefinedTabsSap"),
        QStringLiteral("ShowOnlyDefinedTabsEbs")};
    static const QStringList interface{QStringLiteral("PathSyncStatus"), QStringLiteral("InstalledApplicationCount"),
                                       QStringLiteral("JavaScriptUrl"),  QStringLiteral("ConfigExport"),
                                       QStringLiteral("ConfigImport"),   QStringLiteral("ConfigImportLocal"),
                                       QStringLiteral("ConfigServerScheme"), QStringLiteral("ConfigServerHost"),
                                       QStringLiteral("ConfigServerPort")};
    if (display.contains(name))
        return QStringLiteral("Display");
    if (settings.contains(name))
        return QStringLiteral("Settings");
    if (interface.contains(name))
        return QStringLiteral("Interface");
    if (name == QLatin1String("D365bcCompanyName") || name == QLatin1String("D365bcCompanyId"))
        return QStringLiteral("Dynamics365");
    return QStringLiteral("Actions");
}

// A stored true on a switch gives "1", a stored 25 on a text field gives "25". The result becomes
// the field's default value, so a save compares text with text whatever type was stored.
QString AppConfigService::shownText(const MenuFormField &field, const QVariant &stored)
{
    if (isSwitch(field))
        return StoredSettings::boolOf(stored) ? QStringLiteral("1") : QStringLiteral("0");
    return stored.toString();
}

std::vector<AppConfigGroup> AppConfigService::getFormWidgets(FormHeader &header)
{
    // Taken before the header or a field is touched, so a missing store throws with the form
    // unchanged.
    QSettings &prefs = store();
    auto values = std::make_shared<Value>(Value::object());
    auto fields = std::make_shared<FormHeader::Fields>();
    std::vector<AppConfigGroup> groups;
    for (const std::shared_ptr<MenuFormField> &field : getAllFormFields()) {
        const QString name = nameOf(*field);
        const std::string key = toStd(name);
        // A button has no stored value even if its name occurs as a key. An absent key gives null
        // in the form data, which keeps it apart from a stored empty text.
        if (field->inputType != InputType::button && prefs.contains(name)) {
            const QString text = shownText(*field, prefs.value(name));
            (*values)[key] = toStd(text);
            field->defaultValue = text;
        } else {
            (*values)[key] = nullptr;
            // The field objects outlive a load, so a key removed since the last one would
            // otherwise still show its old value.
            field->defaultValue.reset();
        }
        // Values just read are not edits; a mark left from before would make the next save write
        // them.
        header.fieldTexts->setChanged(*field, false);
        fields->push_back(field);

        const QString group = subListContainerName(name);
        auto place = std::find_if(groups.begin(), groups.end(), [&](const AppConfigGroup &g) { return g.name == group; });
        if (place == groups.end()) {
            groups.push_back({group, group == QLatin1String("Dynamics365") ? QStringLiteral("Dynamics 365") : group, {}});
            // Adding a group may move the vector's storage and invalidate the iterator, so it is
            // taken again from the end.
            place = std::prev(groups.end());
        }
        place->fields.push_back(field);
    }
    header.formData = std::move(values);
    header.formFields = std::move(fields);
    return groups;
}

void AppConfigService::saveTheForm(FormHeader *header, AppConfigSaveMap &saveMap)
{
    // Without a header or fields nothing new is collected, but the entries of earlier saves are
    // still written below.
    if (header && header->formFields && !header->formFields->empty()) {
        for (const std::shared_ptr<MenuFormField> &field : *header->formFields) {
            if (!field || field->inputType == InputType::button)
                continue;
            // A text typed and saved without leaving the field has not marked it changed yet:
            // the text against the value read decides too.
            const QString text = header->fieldTexts->text(*field);
            // A field read as "25" and now holding "30" is saved even when unmarked. A key never
            // stored counts as empty text here, so leaving its field untouched does not create the
            // key.
            if (!header->fieldTexts->isChanged(*field) && text == field->defaultValue.value_or(QString()))
                continue;
            saveMap.put(nameOf(*field), text);
            if (header->formData && header->formData->is_object())
                (*header->formData)[toStd(nameOf(*field))] = toStd(text);
        }
    }
    const std::vector<std::shared_ptr<MenuFormField>> &fields = getAllFormFields();
    QList<StoredSettings::TypedText> texts;
    for (const auto &[key, text] : saveMap.entries()) {
        // Named first: clang 14 refuses a lambda that refers to a structured binding.
        const QString &name = key;
        // The save map holds only keys and texts, so the input type comes from the service's own
        // fields. A key that matches none is passed on without a type.
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto &f) { return nameOf(*f) == name; });
        texts.append({key, field != fields.end() ? (*field)->inputType : std::nullopt, text});
    }
    // The save map is already updated at this point, so entries survive a failed write and go out
    // again with the next save.
    StoredSettings::write(store(), texts);
}

AppConfigCubit::AppConfigCubit(std::shared_ptr<AppConfigService> service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
}

void AppConfigCubit::getAllData()
{
    // Drops the old groups and header first, so a failed load leaves no earlier form in the state.
    setState({});
    auto header = FormHeader::noParams();
    try {
        std::vector<AppConfigGroup> groups = m_service->getFormWidgets(*header);
        setState({.status = AppConfigStatus::loaded, .groups = std::move(groups), .formHeader = std::move(header)});
    } catch (const std::exception &e) {
        qCWarning(lcAppConfig) << "the settings could not be read:" << e.what();
        setState({.status = AppConfigStatus::error});
    }
}

void AppConfigCubit::setState(AppConfigState state)
{
    // Stored before the signal, so a slot that asks for state() sees the state it is told of. The
    // signal passes a reference to the member: a directly connected slot that triggers another
    // state changes what the slots after it receive.
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}
