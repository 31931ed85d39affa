/*
 * Shows a date, a time or both as text and lets the user change it through pickers only. The value
 * lives behind DateFieldModel: refresh gives the model the current arguments, then paints the
 * label, the input and the buttons from what it reads back. pickDate and pickTime await the
 * installed picker, pass the answer to the model and refresh when the model returns true.
 * watchController ties the input to the record's text, so that changes made elsewhere show as
 * well.
 */
#include "ui/fields/date_form_field.h"

#include "core/document/form_header.h"
#include "core/foundation/task.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/device_details.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/see_through_line_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *pickerButton(const QString &icon, const QString &key, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The icon grows with the default font: a size of 14 gives 16.8, rounded to 17.
    const int size = qRound(DeviceDetails::defaultFontSize() * 1.2);
    button->setIcon(MaterialIcon::icon(icon, size, QColor(0, 0, 0, 160)));
    button->setIconSize(QSize(size, size));
    button->setFixedWidth(32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DateFieldModel::Args DateFormField::modelArgs(const FieldArgs &args)
{
    // Time and dateTime are passed on; any other input type, or none, is treated as a plain date.
    InputType kind = InputType::date;
    if (args.inputType == InputType::time || args.inputType == InputType::dateTime)
        kind = *args.inputType;
    return {args.entityFormField, args.recordFormHeader, args.textEditingController, args.eName, args.eValue,
            args.isReadonly, kind};
}

// The model is built from m_args, since args has been moved into the base by then. Which buttons
// exist is settled here once, so a later refresh can enable or disable them but not add one.
DateFormField::DateFormField(FieldArgs args, QWidget *parent)
    : FieldControlWidget(std::move(args), parent), m_model(modelArgs(m_args)), m_input(new SeeThroughLineEdit)
{
    m_input->setObjectName(QStringLiteral("dateInput"));
    m_input->setReadOnly(true);
    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(8);
    inputRow->addWidget(m_input, 1);
    if (m_model.hasCalendar()) {
        m_calendar = pickerButton(QStringLiteral("calendar_today"), QStringLiteral("calendarButton"), QStringLiteral("Pick a date"));
        inputRow->addWidget(m_calendar);
        connect(m_calendar, &QToolButton::clicked, this, [this] { task::detach(pickDate()); });
    }
    if (m_model.hasClock()) {
        m_clock = pickerButton(QStringLiteral("access_time"), QStringLiteral("clockButton"), QStringLiteral("Pick a time"));
        inputRow->addWidget(m_clock);
        connect(m_clock, &QToolButton::clicked, this, [this] { task::detach(pickTime()); });
    }

    // The layout helper reports the label it made and whether that stands at the side; refresh
    // needs both to paint it and skips the painting when there is no label.
    const FieldLook::RowLabel made =
        FieldLook::layOutRow(this, inputRow, m_args.resultDisplayType == ResultDisplayType::TABLE,
                             FieldLook::sideLabelWidth, QStringLiteral("dateRow"), Qt::black, 0.38);
    m_label = made.label;
    m_sideLabel = made.side;
    refresh();
}

QString DateFormField::label() const
{
    // In a table the label is made from an empty name, and refresh shows the name as the input's
    // placeholder instead.
    if (m_args.resultDisplayType == ResultDisplayType::TABLE)
        return FieldLook::markedLabel(QString(), m_args.isRequired.value_or(false), m_model.isReadOnly());
    return FieldLook::markedLabel(FieldLook::labelOf(m_args, true), m_args.isRequired.value_or(false),
                                  m_model.isReadOnly());
}

std::optional<QString> DateFormField::validationMessage() const
{
    if (m_args.isRequired.value_or(false) && m_model.text().isEmpty())
        return label() + QStringLiteral(" is required ");
    return std::nullopt;
}

void DateFormField::refresh()
{
    // The arguments go into the model first, because the label, the text and the read-only state
    // below are read from it.
    m_model.setArgs(modelArgs(m_args));
    m_model.settle();
    watchController();
    const bool readOnly = m_model.isReadOnly();
    if (m_label)
        FieldLook::paintLabel(m_label, label(), FieldLook::labelColor(m_args.isRequired.value_or(false), readOnly),
                              m_sideLabel);
    m_input->setText(m_model.text());
    m_input->setPlaceholderText(m_args.resultDisplayType == ResultDisplayType::TABLE ? FieldLook::labelOf(m_args, true)
                                                                                     : QString());
    // A button the field's kind does not have is null here, such as the clock of a plain date.
    for (QToolButton *b : {m_calendar, m_clock}) {
        if (b)
            b->setEnabled(!readOnly);
    }
}

// Called on each refresh, so it must cope with being run again for the same controller as well as
// with a record that was exchanged for another.
void DateFormField::watchController()
{
    // The record holds the field's text (and the document its holder) while the control lives.
    TextController *controller = m_args.entityFormField && m_args.recordFormHeader
                                     ? m_args.recordFormHeader->fieldTexts->holder(*m_args.entityFormField).get()
                                     : nullptr;
    // Leaving early for the same controller keeps the connection single; connecting again on each
    // refresh would set the text several times for one change.
    if (m_watched == controller)
        return;
    // The old controller may be gone already, in which case the guarded pointer is null. Sender
    // and receiver must be the same pair as in the connect below, or the old record would keep
    // writing into the input.
    if (m_watched)
        disconnect(m_watched, nullptr, m_input, nullptr);
    m_watched = controller;
    if (controller)
        connect(controller, &TextController::textChanged, m_input, &QLineEdit::setText);
}

QCoro::Task<> DateFormField::pickDate()
{
    PickerService *pickers = PickerServices::get();
    if (m_model.isReadOnly() || !pickers)
        co_return;
    // The control can be destroyed while the picker is open, for instance with its form, so
    // nothing of it is used after the wait before this pointer is tested.
    QPointer<DateFormField> self(this);
    auto picking = pickers->pickDate(this, m_model.pickerDate(), FieldDateText::firstDate, FieldDateText::lastDate);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self)
        co_return;
    // An empty answer is handed on too: the model decides what it means, and the control is
    // repainted only when it returns true.
    if (m_model.applyPickedDate(picked))
        refresh();
}

// Takes the same road as pickDate, but a time is asked for without a first and last limit.
QCoro::Task<> DateFormField::pickTime()
{
    PickerService *pickers = PickerServices::get();
    if (m_model.isReadOnly() || !pickers)
        co_return;
    QPointer<DateFormField> self(this);
    auto picking = pickers->pickTime(this, m_model.pickerTime());
    const std::optional<QTime> picked = co_await std::move(picking);
    if (!self)
        co_return;
    if (m_model.applyPickedTime(picked))
        refresh();
}
