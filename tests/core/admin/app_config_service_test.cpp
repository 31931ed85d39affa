/*
 * Follows settings from an INI file into a form, through edits, and back to the readers used at
 * start-up. getFormWidgets fills the header with fields and data, texts set through
 * header.fieldTexts stand for typing, and saveTheForm writes the changes to the store.
 * getFormWidgets has to run first, because the tests look up and edit the fields it leaves in the
 * header. The two table tests at the end need no file and check only the conversions in
 * StoredSettings.
 */
#include "core/admin/app_config_service.h"
#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/foundation/enum_text.h"
#include "core/metadata/menu_form_field.h"
#include "core/session/settings_state.h"
#include "core/session/stored_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

class AppConfigServiceTest : public ::testing::Test {
protected:
    // Reopens the store from its file, as the next start of the app would.
    std::shared_ptr<QSettings> reopened() const
    {
        // QSettings objects on the same file within one process see each other's changes, so a
        // caller finds a value here even where no sync came before.
        return std::make_shared<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }
    // Compares names exactly and gives null when none matches. Callers use the result at once, so
    // the header must have been filled and the name must be one of its fields.
    std::shared_ptr<MenuFormField> fieldNamed(const FormHeader &header, const QString &name) const
    {
        for (const auto &field : *header.formFields)
            if (field->name == name)
                return field;
        return nullptr;
    }

    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and reopened()
    // needs the directory's path.
    std::shared_ptr<QSettings> prefs = reopened();
};

TEST_F(AppConfigServiceTest, GroupsFollowTheFieldsAndTheActionsButtonComesLast)
{
    AppConfigService service(prefs);
    FormHeader header(std::make_shared<Value>(Value::object()));
    const std::vector<AppConfigGroup> groups = service.getFormWidgets(header);

    // An assertion that stops the test, because the loop below indexes a list of exactly five
    // names with the group's position.
    ASSERT_EQ(groups.size(), 5u);
    const QStringList expected{"Display", "Settings", "Interface", "Dynamics365", "Actions"};
    std::size_t fields = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].name, expected[int(i)]);
        fields += groups[i].fields.size();
    }
    // The last group is checked below to hold one field, so the four before it share the other 27.
    EXPECT_EQ(fields, 28u) << "27 settings and the button";
    EXPECT_EQ(groups[3].heading, QStringLiteral("Dynamics 365"));
    ASSERT_EQ(groups[4].fields.size(), 1u);
    EXPECT_EQ(groups[4].fields[0]->name.value_or(QString()), QStringLiteral("App Actions"));
    EXPECT_EQ(groups[4].fields[0]->inputType, InputType::button);
}

TEST_F(AppConfigServiceTest, AKeyNeverSavedShowsEmptyNotTheModelsDefault)
{
    prefs->setValue(QStringLiteral("ApplicationName"), QStringLiteral("Pontum Test"));
    AppConfigService service(prefs);
    FormHeader header(std::make_shared<Value>(Value::object()));
    service.getFormWidgets(header);

    EXPECT_EQ((*header.formData)["ApplicationName"], "Pontum Test");
    // A missing key becomes null in the form's data and leaves the field without a default, so the
    // user can tell that nothing was saved.
    EXPECT_TRUE((*header.formData)["SearchResultLimit"].is_null());
    EXPECT_FALSE(fieldNamed(header, QStringLiteral("SearchResultLimit"))->defaultValue.has_value());
    EXPECT_EQ(header.fieldTexts->text(*fieldNamed(header, QStringLiteral("ApplicationName"))), QStringLiteral("Pontum Test"));
}

// What the form saves is read back the same by the readers the app starts with, whatever form an
// older store left.
TEST_F(AppConfigServiceTest, SavedValuesAreTypedAndReadBackByTheStartUpReaders)
{
    // Stored before the form is built, so that emptying the field later is a change from what was
    // loaded.
    prefs->setValue(QStringLiteral("DefaultEmployeeName"), QStringLiteral("Ann"));
    AppConfigService service(prefs);
    FormHeader header(std::make_shared<Value>(Value::object()));
    service.getFormWidgets(header);

    const struct {
        const char *name;
        const char *typed;
    } edits[] = {
        {"UseMultiColorTheme", "1"},        // a switch turned on
        {"ShowBackGroundImage", "0"},       // a switch turned off
        {"SearchResultLimit", "25"},        // a number
        {"ApplicationName", "Pontum Test"}, // a text
        {"DefaultEmployeeName", ""},        // emptied: the key goes
    };
    for (const auto &e : edits)
        header.fieldTexts->setText(*fieldNamed(header, QString::fromUtf8(e.name)), QString::fromUtf8(e.typed));
    AppConfigSaveMap saveMap;
    service.saveTheForm(&header, saveMap);
    // The emptied field counts too: five edits give five entries, though one of them removes its
    // key.
    EXPECT_EQ(saveMap.entries().size(), 5u) << "only changed fields are saved";

    const auto store = reopened();
    EXPECT_TRUE(StoredSettings::boolOf(store->value("UseMultiColorTheme")));
    // Reading false would not prove by itself that the switch was written, so the key's presence
    // is checked first.
    EXPECT_TRUE(store->contains("ShowBackGroundImage"));
    EXPECT_FALSE(StoredSettings::boolOf(store->value("ShowBackGroundImage")));
    EXPECT_EQ(StoredSettings::integerOf(store->value("SearchResultLimit")), 25);
    EXPECT_EQ(StoredSettings::textOf(store->value("ApplicationName")), QStringLiteral("Pontum Test"));
    EXPECT_FALSE(store->contains("DefaultEmployeeName"));
    EXPECT_FALSE(store->contains("SearchResultDisplayType")) << "an untouched field is not written";

    // A second save on the page writes the earlier changes again, after someone else changed one.
    store->setValue(QStringLiteral("SearchResultLimit"), 50);
    // Both objects are synced so that the second save starts from a store holding 50 while the
    // form still holds 25.
    store->sync();
    prefs->sync();
    // Nothing was typed since the first save, yet the same header and map write 25 over the 50: a
    // change stays a change for as long as the page is open.
    service.saveTheForm(&header, saveMap);
    EXPECT_EQ(StoredSettings::integerOf(reopened()->value("SearchResultLimit")), 25);
}

TEST(StoredSettingsReaders, EveryFormOfASwitchAndANumberReadsTheSame)
{
    // An INI file gives values back as text, so a switch saved as a bool returns as "true".
    // Numbers and texts of 1 and 0 have to mean the same, and an empty text means off.
    const struct {
        QVariant stored;
        bool on;
    } switches[] = {{true, true}, {false, false}, {1, true}, {0, false}, {"1", true}, {"0", false},
                    {"true", true}, {"True", true}, {"false", false}, {"", false}};
    for (const auto &c : switches)
        EXPECT_EQ(StoredSettings::boolOf(c.stored), c.on) << c.stored.toString().toStdString();

    // Only whole numbers count: 25.0 gives 25, but 25.5 gives no value instead of being rounded,
    // as does a text that is no number.
    const struct {
        QVariant stored;
        std::optional<qint64> number;
    } numbers[] = {{25, 25}, {qint64(25), 25}, {"25", 25}, {" 25 ", 25}, {25.0, 25}, {25.5, std::nullopt},
                   {"many", std::nullopt}};
    for (const auto &c : numbers)
        EXPECT_EQ(StoredSettings::integerOf(c.stored), c.number) << c.stored.toString().toStdString();
}

// The one typed rule of both settings forms: the kind of field a text was typed into decides how
// it is stored.
TEST(AppConfigStoredValue, EachKindIsStoredAsItsType)
{
    // The same "25" becomes a number in a number field and stays text where the kind is unknown. A
    // text field keeps the zeros of "0042", a number field keeps "many" as typed, and blank input
    // gives an invalid QVariant.
    const struct {
        std::optional<InputType> kind;
        const char *typed;
        QVariant stored;
    } cases[] = {{InputType::switchField, "1", true},
                 {InputType::switchField, "0", false},
                 {InputType::checkBox, "true", true},
                 {InputType::number, "25", QVariant(qint64(25))},
                 {InputType::number, "2.5", 2.5},
                 {InputType::number, "many", QStringLiteral("many")},
                 {InputType::textField, "0042", QStringLiteral("0042")},
                 {InputType::select, "SHOP", QStringLiteral("SHOP")},
                 {std::nullopt, "25", QStringLiteral("25")},
                 {InputType::textField, "  ", QVariant()},
                 {InputType::number, "", QVariant()}};
    for (const auto &c : cases) {
        const QVariant stored = StoredSettings::storedValue(c.kind, QString::fromLatin1(c.typed));
        EXPECT_EQ(stored, c.stored) << (c.kind ? toFullText(*c.kind).toStdString() : "no kind") << " \"" << c.typed << '"';
        // Equality alone is too weak, since QVariant can call numbers of different types equal,
        // such as an int 25 and a qint64 25.
        EXPECT_EQ(stored.typeId(), c.stored.typeId()) << c.typed;
    }
}

} // namespace
