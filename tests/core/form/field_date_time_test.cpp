/*
 * Checks how a date field model turns calendar and clock picks into text and where that text
 * lands. Each test builds a fixture, hands its field, record and caller controller to a model,
 * applies a pick and then reads the same shared objects back. Settling brings the stored or
 * default text into the field, so tests that look at an untouched field settle first. Time zones
 * are passed in explicitly, except in the test that switches the TZ variable, which is
 * process-wide state.
 */
#include "core/document/form_header.h"
#include "core/form/field_date_time.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

struct DateFieldFixture {
    std::shared_ptr<MenuFormField> field = std::make_shared<MenuFormField>(QStringLiteral("shipDate"));
    std::shared_ptr<FormHeader> record = FormHeader::noParams();
    std::shared_ptr<TextController> caller = std::make_shared<TextController>();

    explicit DateFieldFixture(std::optional<QString> stored = std::nullopt)
    {
        // The full data and the changed data start as two separate empty objects, so a test can
        // tell a stored value from one the model recorded as a change.
        record->formData = std::make_shared<Value>(Value::object());
        record->changedData = std::make_shared<Value>(Value::object());
        // Without a stored value the key stays absent from the form data, which differs from
        // holding an empty text.
        if (stored)
            (*record->formData)["shipDate"] = toStd(*stored);
        storedValue = stored;
    }
    // The arguments share the fixture's pointers, so what the model writes is visible through the
    // fixture. A test can drop or alter one argument without touching the fixture.
    DateFieldModel::Args args(InputType kind) const
    {
        return {field, record, caller, QStringLiteral("shipDate"), storedValue, std::nullopt, kind};
    }
    // The text the record shows in the field.
    [[nodiscard]] QString text() const { return record->fieldTexts->text(*field); }
    std::optional<QString> storedValue;
};

// A pick (or a dismissal) on each kind, in two time zones: what the field, the record and the
// caller's controller hold afterwards. Empty expectations mean nothing was written.
struct PickCase {
    const char *title;
    const char *zone;
    InputType kind;
    std::optional<QString> stored;
    bool calendar; // the calendar, else the clock
    std::optional<QDate> pickedDate;
    std::optional<QTime> pickedTime;
    // Also decides the expected return value: the apply call must return true exactly when a text
    // is given here.
    std::optional<QString> written;
    // Read only when a text is written; false then means the caller's controller must still be
    // empty.
    bool callerGetsIt;
};

class DatePickTable : public testing::TestWithParam<PickCase> {};

TEST_P(DatePickTable, WritesTheTextShapeOrNothing)
{
    const PickCase &c = GetParam();
    DateFieldFixture f(c.stored);
    DateFieldModel model(f.args(c.kind), QTimeZone(c.zone));
    // Must come before the pick: the branch for an unwritten pick expects the field to show the
    // stored text.
    model.settle();
    // Only the chosen picker runs, so a row leaves the other picker's value empty.
    const bool wrote = c.calendar ? model.applyPickedDate(c.pickedDate) : model.applyPickedTime(c.pickedTime);
    EXPECT_EQ(wrote, c.written.has_value()) << c.title;
    if (c.written) {
        EXPECT_EQ(f.text(), *c.written) << c.title;
        EXPECT_TRUE(f.record->fieldTexts->isChanged(*f.field)) << c.title;
        EXPECT_EQ(value::toQString((*f.record->formData)["shipDate"]), *c.written) << c.title;
        // A pick has to reach both objects: the full data and the record of changes.
        EXPECT_EQ(value::toQString((*f.record->changedData)["shipDate"]), *c.written) << c.title;
        EXPECT_EQ(f.caller->text(), c.callerGetsIt ? *c.written : QString()) << c.title;
    } else {
        EXPECT_EQ(f.text(), c.stored.value_or(QString())) << c.title;
        EXPECT_FALSE(f.record->fieldTexts->isChanged(*f.field)) << c.title;
        // Checks for the key itself, since a dismissed picker must not leave even an empty change
        // behind.
        EXPECT_FALSE(f.record->changedData->contains("shipDate")) << c.title;
        EXPECT_TRUE(f.caller->text().isEmpty()) << c.title;
    }
}

const QDate march7(2024, 3, 7);
const QTime nineOFive(9, 5);

// The rows pair each kind with a pick, a dismissal or an unchanged value. On a date-time only the
// picked half moves: 2020-01-01T10:30 with 7 March 2024 picked becomes 2024-03-07T10:30. Picking
// the day already stored counts as no write. Test names use the row index because GoogleTest
// allows no spaces in them, so the title is printed on failure instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatePickTable,
    testing::Values(
        PickCase{"date picked", "UTC", InputType::date, std::nullopt, true, march7, std::nullopt, "2024-03-07", false},
        PickCase{"date picked in Kolkata", "Asia/Kolkata", InputType::date, QStringLiteral("2020-01-01"), true, march7,
                 std::nullopt, "2024-03-07", false},
        PickCase{"calendar dismissed", "UTC", InputType::date, QStringLiteral("2020-01-01"), true, std::nullopt,
                 std::nullopt, std::nullopt, false},
        PickCase{"the stored day picked again", "UTC", InputType::date, QStringLiteral("2024-03-07"), true, march7,
                 std::nullopt, std::nullopt, false},
        PickCase{"time picked in UTC", "UTC", InputType::time, std::nullopt, false, std::nullopt, nineOFive,
                 "09:05:00.000+00:00", true},
        PickCase{"time picked in Kolkata carries its offset", "Asia/Kolkata", InputType::time, std::nullopt, false,
                 std::nullopt, nineOFive, "09:05:00.000+05:30", true},
        PickCase{"clock dismissed writes nothing", "Asia/Kolkata", InputType::time, QStringLiteral("10:00:00.000+05:30"),
                 false, std::nullopt, std::nullopt, std::nullopt, false},
        PickCase{"time on a date-time keeps the stored day", "Asia/Kolkata", InputType::dateTime,
                 QStringLiteral("2024-03-07T10:00:00.000+05:30"), false, std::nullopt, nineOFive,
                 "2024-03-07T09:05:00.000+05:30", true},
        PickCase{"date on a date-time keeps the stored time", "UTC", InputType::dateTime,
                 QStringLiteral("2020-01-01T10:30:00.000+00:00"), true, march7, std::nullopt,
                 "2024-03-07T10:30:00.000+00:00", false},
        PickCase{"date-time clock dismissed", "UTC", InputType::dateTime, QStringLiteral("2020-01-01T10:30:00.000+00:00"),
                 false, std::nullopt, std::nullopt, std::nullopt, false}),
    [](const testing::TestParamInfo<PickCase> &info) { return "case" + std::to_string(info.index); });

TEST(DateFieldModel, ATimeOnANewDateTimeFieldTakesTodayInTheZone)
{
    DateFieldFixture f;
    const QTimeZone zone("Asia/Kolkata");
    DateFieldModel model(f.args(InputType::dateTime), zone);
    ASSERT_TRUE(model.applyPickedTime(nineOFive));
    // The day has to be taken in the model's zone: at 20:00 UTC it is already 01:30 the next day
    // in Kolkata.
    const QDate today = QDateTime::currentDateTime().toTimeZone(zone).date();
    EXPECT_EQ(f.text(), FieldDateText::dateText(today) + QStringLiteral("T09:05:00.000+05:30"));
}

TEST(DateFieldModel, PickersStartFromTheStoredValueWhenItParses)
{
    DateFieldFixture f(QStringLiteral("2023-11-30T18:45:00.000+00:00"));
    DateFieldModel model(f.args(InputType::dateTime), QTimeZone("UTC"));
    EXPECT_EQ(model.pickerDate(), QDate(2023, 11, 30));
    EXPECT_EQ(model.pickerTime(), QTime(18, 45));
    // Text that is no date must not block the picker; it opens on today's date in the model's zone
    // instead.
    DateFieldFixture odd(QStringLiteral("next tuesday"));
    DateFieldModel fallback(odd.args(InputType::date), QTimeZone("UTC"));
    EXPECT_EQ(fallback.pickerDate(), QDateTime::currentDateTimeUtc().date());
}

TEST(DateFieldModel, TheSystemZoneOffsetIsWritten)
{
    // The default zone is the system's: switch it through TZ and check the offset follows.
    const QByteArray before = qgetenv("TZ");
    for (const auto &[zone, offset] : {std::pair{"UTC", "+00:00"}, std::pair{"Asia/Kolkata", "+05:30"}}) {
        qputenv("TZ", zone);
        // Makes the C library reread TZ, so it has to run after the variable is set and before the
        // model is built.
        tzset();
        DateFieldFixture f;
        // No zone is passed here, so the model falls back to its default.
        DateFieldModel model(f.args(InputType::time));
        ASSERT_TRUE(model.applyPickedTime(nineOFive));
        EXPECT_EQ(f.text(), QStringLiteral("09:05:00.000") + QLatin1String(offset)) << zone;
    }
    // An unset and an empty TZ both read as empty here, and both end up unset.
    if (before.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    // Applies the restored value, so later tests in this process do not run in Kolkata time.
    tzset();
}

TEST(DateFieldModel, SettlingKeepsEditsAndWritesTheDefaultOnlyIntoAnEmptyField)
{
    DateFieldFixture f(QStringLiteral("2024-01-02"));
    f.field->defaultValue = QStringLiteral("2000-01-01");
    DateFieldModel model(f.args(InputType::date), QTimeZone("UTC"));
    // The stored date takes precedence over the default and does not count as a change.
    model.settle();
    EXPECT_EQ(f.text(), QStringLiteral("2024-01-02"));
    EXPECT_FALSE(f.record->fieldTexts->isChanged(*f.field));

    ASSERT_TRUE(model.applyPickedDate(march7));
    // Settling again must not put the stored 2024-01-02 back over the picked day.
    model.settle();
    EXPECT_EQ(f.text(), QStringLiteral("2024-03-07")) << "a pick survives the next build";

    // With nothing stored the default does fill the field, and it counts as a change and reaches
    // the form data.
    DateFieldFixture empty;
    empty.field->defaultValue = QStringLiteral("2000-01-01");
    DateFieldModel fresh(empty.args(InputType::date), QTimeZone("UTC"));
    fresh.settle();
    EXPECT_EQ(empty.text(), QStringLiteral("2000-01-01"));
    EXPECT_TRUE(empty.record->fieldTexts->isChanged(*empty.field));
    EXPECT_EQ((*empty.record->formData)["shipDate"], "2000-01-01");
}

TEST(DateFieldModel, WithoutFieldOrRecordItIsReadOnlyAndWritesNothing)
{
    DateFieldFixture f;
    auto args = f.args(InputType::date);
    // Resets only the copy's pointer; the fixture keeps its record, so the checks below can
    // confirm it was left alone.
    args.record.reset();
    DateFieldModel noRecord(args, QTimeZone("UTC"));
    EXPECT_TRUE(noRecord.isReadOnly());
    EXPECT_FALSE(noRecord.applyPickedDate(march7));
    EXPECT_TRUE(f.text().isEmpty());
    EXPECT_FALSE(f.record->fieldTexts->contains(QStringLiteral("shipDate")));

    // Rebuilt from the fixture, so the record is back and only the field is missing.
    args = f.args(InputType::time);
    args.field.reset();
    DateFieldModel noField(args, QTimeZone("UTC"));
    // Settling must cope with a missing field, not just the pick.
    noField.settle();
    EXPECT_TRUE(noField.isReadOnly());
    EXPECT_FALSE(noField.applyPickedTime(nineOFive));

    auto readOnly = f.args(InputType::date);
    // Field and record are both present here, so the flag alone has to stop the write.
    readOnly.isReadonly = true;
    EXPECT_FALSE(DateFieldModel(readOnly, QTimeZone("UTC")).applyPickedDate(march7));
}

TEST(FieldDateText, ShapesAndParsing)
{
    // Offsets are given in seconds: -10800 is three hours west, and 20700 below is 5 hours 45
    // minutes east.
    EXPECT_EQ(FieldDateText::offsetText(-3 * 3600), QStringLiteral("-03:00"));
    EXPECT_EQ(FieldDateText::offsetText(5 * 3600 + 45 * 60), QStringLiteral("+05:45"));
    // 2024 is a leap year, yet 30 February still does not exist; it is rejected rather than rolled
    // into March.
    EXPECT_EQ(FieldDateText::parseDate(QStringLiteral("2024-02-30")), std::nullopt);
    EXPECT_EQ(FieldDateText::parseTime(QStringLiteral("2024-03-07T23:59:00.000+00:00")), QTime(23, 59));
    // A date alone yields no time at all, not midnight.
    EXPECT_EQ(FieldDateText::parseTime(QStringLiteral("2024-03-07")), std::nullopt);
}

} // namespace
