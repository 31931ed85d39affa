/*
 * Shows a calendar or a time box in an overlay and suspends the calling coroutine until the
 * overlay finishes. openPicker builds the common panel and connects Cancel, which finishes without
 * a value; each pick method connects OK to finish with what its widget shows. An invalid answer
 * reaches the caller as an empty optional.
 */
#include "ui/fields/field_pickers.h"

#include "core/shell/device_details.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/kit_style.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The panel of a picker: title, the picking widget, then Cancel and OK.
DialogOverlay *openPicker(QObject *context, const QString &title, QWidget *picker, QPushButton **ok)
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("pickerPanel"));
    // The selector limits the white background and round corners to the panel; a bare rule would
    // spread to the calendar and buttons inside it. It matches by the object name set above.
    panel->setStyleSheet(QStringLiteral("#pickerPanel { background: white; border-radius: 6px; }"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(12);
    layout->addWidget(KitStyle::styledLabel(title, DeviceDetails::headerTextBlack(), QStringLiteral("pickerTitle")));
    layout->addWidget(picker, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    cancel->setFlat(true);
    *ok = KitStyle::filledButton(QStringLiteral("OK"), KitStyle::green, Qt::white, QStringLiteral("pickerOk"));
    row->addWidget(cancel);
    row->addWidget(*ok);
    layout->addLayout(row);
    auto *overlay = new DialogOverlay(DialogOverlay::rootHost(context), true);
    overlay->setPanel(panel);
    // The overlay is also the connection's context, so the connection ends with it and the lambda
    // cannot run on a destroyed overlay.
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(); });
    return overlay;
}

} // namespace

QCoro::Task<std::optional<QDate>> DialogPickerService::pickDate(QObject *context, QDate initial, QDate first, QDate last)
{
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("pickerCalendar"));
    // An initial day outside the range is pulled to its nearer end: a day after last opens on
    // last.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumSize(280, 220);
    // openPicker fills this in before it returns. OK is connected here, not there, because only
    // this method knows which widget's value to answer.
    QPushButton *ok = nullptr;
    DialogOverlay *overlay = openPicker(context, QStringLiteral("Select date"), calendar, &ok);
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay, calendar] { overlay->finish(calendar->selectedDate()); });
    // A double click or Enter on a day answers at once, without OK.
    QObject::connect(calendar, &QCalendarWidget::activated, overlay, [overlay](QDate day) { overlay->finish(day); });
    const QVariant answer = co_await overlay->result();
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toDate();
}

QCoro::Task<std::optional<QTime>> DialogPickerService::pickTime(QObject *context, QTime initial)
{
    auto *clock = new QTimeEdit(initial);
    clock->setObjectName(QStringLiteral("pickerTime"));
    // Hours run from 00 to 23, so five past two in the afternoon shows as 14:05.
    clock->setDisplayFormat(QStringLiteral("HH:mm"));
    clock->setMinimumWidth(160);
    QPushButton *ok = nullptr;
    DialogOverlay *overlay = openPicker(context, QStringLiteral("Select time"), clock, &ok);
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay, clock] { overlay->finish(clock->time()); });
    const QVariant answer = co_await overlay->result();
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toTime();
}

DialogPickerService &DialogPickerService::shared()
{
    // Built on the first call and kept until the program ends. The service holds no state of its
    // own; each pick lives in its own overlay.
    static DialogPickerService service;
    return service;
}
