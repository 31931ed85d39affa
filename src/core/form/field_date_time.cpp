/*
 * Keeps the value of a date, date-time or time field as text in its record and translates between
 * that text and the day and minute the pickers work with. A model parses its starting day and time
 * once, at construction; settle then runs before each build and brings the given or default value
 * into the record. A pick is turned into text by the FieldDateText functions and passes through
 * write into the form's text and the record's values. The changed mark of the form's text decides
 * whether a given value may still replace it.
 */
#include "core/form/field_date_time.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/session/default_value_tokens.h"

#include <QRegularExpression>

#include <cstdlib>

namespace PickerServices {
namespace {
ServiceSlot<PickerService *> g_pickers("date and time pickers");
}
PickerService *set(PickerService *pickers)
{
    return g_pickers.set(pickers);
}
PickerService *get()
{
    return g_pickers.get();
}
} // namespace PickerServices

namespace FieldDateText {

QString dateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString offsetText(int offsetSeconds)
{
    // The sign is taken apart from the digits, because dividing a negative number would put a
    // minus into both parts: -12600 seconds give 210 minutes and so "-03:30".
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = std::abs(offsetSeconds) / 60;
    return sign + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString timeText(QDate day, QTime time, const QTimeZone &zone)
{
    const QTime minute(time.hour(), time.minute());
    // The offset belongs to this day and minute, not to today, so in a zone with daylight saving
    // the same clock time can end in different offsets in summer and winter.
    const int offset = QDateTime(day, minute, zone).offsetFromUtc();
    return minute.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00.000") + offsetText(offset);
}

QString dateTimeText(QDate day, QTime time, const QTimeZone &zone)
{
    return dateText(day) + QLatin1Char('T') + timeText(day, time, zone);
}

std::optional<QDate> parseDate(const QString &text)
{
    // Anchored at the start only, so a date-time text gives its date too. The digits alone prove
    // nothing: "2024-02-30" matches and is then turned down by isValid.
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> parseTime(const QString &text)
{
    // The time must open the text or follow a "T"; this keeps the "05:30" of an offset such as
    // "+05:30" from being read as the time.
    static const QRegularExpression shape(QStringLiteral("(?:^\\s*|T)(\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt());
    return time.isValid() ? std::optional(time) : std::nullopt;
}

} // namespace FieldDateText

DateFieldModel::DateFieldModel(Args args, QTimeZone zone) : m_args(std::move(args)), m_zone(std::move(zone))
{
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(m_zone);
    m_chosenDate = now.date();
    m_chosenTime = QTime(now.time().hour(), now.time().minute());
    // Text the user has already changed wins over eValue, so a model built anew for the same
    // record continues from the edit.
    QString stored = m_args.eValue.value_or(QString());
    if (m_args.field && m_args.record && m_args.record->fieldTexts->isChanged(*m_args.field))
        stored = fieldText();
    // Date and time are parsed separately, and a part that is missing keeps its value from now:
    // "2024-03-07" sets the day and leaves the current minute.
    if (const auto date = FieldDateText::parseDate(stored))
        m_chosenDate = *date;
    if (const auto time = FieldDateText::parseTime(stored))
        m_chosenTime = *time;
}

void DateFieldModel::setArgs(Args args)
{
    m_args = std::move(args);
}

bool DateFieldModel::isReadOnly() const
{
    if (!m_args.field || !m_args.record)
        return true;
    // An explicit flag settles the question in both directions; the form's view mode counts only
    // when the flag is absent.
    if (m_args.isReadonly)
        return *m_args.isReadonly;
    const auto mode = m_args.record->formViewMode;
    return mode == FormViewMode::readOnly || mode == FormViewMode::noFormReadOnly;
}

QString DateFieldModel::fieldText() const
{
    return m_args.field && m_args.record ? m_args.record->fieldTexts->text(*m_args.field) : QString();
}

QString DateFieldModel::text() const
{
    // A field without a record holds nothing of its own: it shows the value it was given.
    if (!m_args.field || !m_args.record)
        return m_args.eValue.value_or(QString());
    return fieldText();
}

void DateFieldModel::settle()
{
    MenuFormField *field = m_args.field.get();
    if (!field || !m_args.record)
        return;
    FormFieldTexts &texts = *m_args.record->fieldTexts;
    // The given value is stored without the changed mark, so a newer eValue can still replace it
    // at the next build.
    if (!texts.isChanged(*field) && m_args.eValue)
        texts.setText(*field, *m_args.eValue);
    // Its own text, not the default it would fall back to: an empty field takes the default below.
    if (StringExtension::isNotNull(texts.text(field->name.value_or(QString()))))
        return;
    if (!field->defaultValue || !StringExtension::isNotNull(*field->defaultValue))
        return;
    // A default that resolves to no override is used literally.
    const QString resolved =
        session::getDefaultValueOverride(field->defaultValue, std::nullopt, m_args.name).value_or(*field->defaultValue);
    if (!StringExtension::isNotNull(resolved))
        return;
    texts.setText(*field, resolved);
    texts.setChanged(*field);
    // Only a plain object of values takes the default; form data with an "items" key is left as it
    // is.
    if (m_args.record->formData && m_args.record->formData->is_object() &&
        !m_args.record->formData->contains("items"))
        (*m_args.record->formData)[toStd(m_args.name)] = toStd(resolved);
}

bool DateFieldModel::applyPickedDate(std::optional<QDate> picked)
{
    if (isReadOnly() || !picked || !picked->isValid() || *picked == m_chosenDate)
        return false;
    m_chosenDate = *picked;
    const QString text = m_args.kind == InputType::dateTime
                             ? FieldDateText::dateTimeText(m_chosenDate, m_chosenTime, m_zone)
                             : FieldDateText::dateText(m_chosenDate);
    // The caller's controller is not told of a calendar pick, only of a clock pick.
    write(text, false);
    return true;
}

bool DateFieldModel::applyPickedTime(std::optional<QTime> picked)
{
    if (isReadOnly() || !picked || !picked->isValid())
        return false;
    m_chosenTime = QTime(picked->hour(), picked->minute());
    // In a time field the chosen day is not written, but it still determines the offset at the end
    // of the text.
    const QString text = m_args.kind == InputType::time ? FieldDateText::timeText(m_chosenDate, m_chosenTime, m_zone)
                                                        : FieldDateText::dateTimeText(m_chosenDate, m_chosenTime, m_zone);
    write(text, true);
    return true;
}

// Needs a field and a record, which both callers ensure by returning early when isReadOnly is
// true.
void DateFieldModel::write(const QString &text, bool alsoCaller)
{
    MenuFormField &field = *m_args.field;
    m_args.record->fieldTexts->setText(field, text);
    m_args.record->fieldTexts->setChanged(field);
    FormFieldUpdate::writeRecordValue(*m_args.record, m_args.name, text);
    if (alsoCaller && m_args.callerController)
        m_args.callerController->setText(text);
}
