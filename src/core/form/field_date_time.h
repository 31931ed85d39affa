#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <memory>
#include <optional>

class FormHeader;
class MenuFormField;
class QObject;
class TextController;

// The calendar and the clock of date and time fields. The window installs dialogs; tests install
// answers. Absent: the user dismissed the picker.
class PickerService {
public:
    virtual ~PickerService() = default;
    // Offers the days from first to last (both included), starting at initial.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QObject *context, QDate initial, QDate first, QDate last) = 0;
    virtual QCoro::Task<std::optional<QTime>> pickTime(QObject *context, QTime initial) = 0;
};

namespace PickerServices {
// Not owned; null uninstalls. Answers the previous one.
PickerService *set(PickerService *pickers);
// The installed pickers, or null.
[[nodiscard]] PickerService *get();
} // namespace PickerServices

// The text forms date and time fields write and the limits of their calendar.
namespace FieldDateText {

inline const QDate firstDate = QDate(1901, 1, 1);
inline const QDate lastDate = QDate(2101, 1, 1);

// 2024-03-07
[[nodiscard]] QString dateText(QDate date);
// +05:30, -03:00, +00:00
[[nodiscard]] QString offsetText(int offsetSeconds);
// 09:05:00.000 followed by the offset of the time zone on that day at that time.
[[nodiscard]] QString timeText(QDate day, QTime time, const QTimeZone &zone);
// 2024-03-07T09:05:00.000+05:30
[[nodiscard]] QString dateTimeText(QDate day, QTime time, const QTimeZone &zone);

// The date a stored text starts with (yyyy-MM-dd), if it does.
[[nodiscard]] std::optional<QDate> parseDate(const QString &text);
// The hour and minute of a stored time ("09:05...") or date-time ("...T09:05..."), if present.
[[nodiscard]] std::optional<QTime> parseTime(const QString &text);

} // namespace FieldDateText

// What a date, date-time or time field holds and writes, apart from its widget. The value lives
// in the record's text of the field; a pick writes it there, marks the field changed and puts it
// into the record's values and flat changed values (and, for a time, into the caller's
// controller too). Without a field or a record the control is read-only: it cannot hold a value.
class DateFieldModel {
public:
    struct Args {
        std::shared_ptr<MenuFormField> field;
        std::shared_ptr<FormHeader> record;
        std::shared_ptr<TextController> callerController;
        QString name;
        std::optional<QString> eValue;
        std::optional<bool> isReadonly;
        InputType kind = InputType::date; // date, dateTime or time
    };

    // The chosen date and time start from the field's value when it parses, else from now.
    explicit DateFieldModel(Args args, QTimeZone zone = QTimeZone::systemTimeZone());

    // Takes newer arguments (a rebuild); the chosen date and time stay.
    void setArgs(Args args);
    [[nodiscard]] const Args &args() const { return m_args; }

    [[nodiscard]] bool isReadOnly() const;
    [[nodiscard]] bool hasCalendar() const { return m_args.kind != InputType::time; }
    [[nodiscard]] bool hasClock() const { return m_args.kind != InputType::date; }
    [[nodiscard]] QString text() const;

    // Before each build: a changed field keeps its text; an unchanged one takes eValue; a field
    // that is still empty takes its default value (a token resolved), marked changed and put
    // into the record's values. Never replaces a value the field holds.
    void settle();

    [[nodiscard]] QDate pickerDate() const { return m_chosenDate; }
    [[nodiscard]] QTime pickerTime() const { return m_chosenTime; }

    // The calendar closed: absent (dismissed) or the same day writes nothing. A date field
    // writes the date; a date-time field the date, "T" and the chosen time. Answers whether it
    // wrote.
    bool applyPickedDate(std::optional<QDate> picked);
    // The clock closed: absent (dismissed) writes nothing. Otherwise the time (time field) or the
    // chosen date, "T" and the time (date-time field) is written. Answers whether it wrote.
    bool applyPickedTime(std::optional<QTime> picked);

private:
    void write(const QString &text, bool alsoCaller);
    // The record's text of the field; empty without a field or a record.
    [[nodiscard]] QString fieldText() const;

    Args m_args;
    QTimeZone m_zone;
    QDate m_chosenDate;
    QTime m_chosenTime;
};
