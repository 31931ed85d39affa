/*
 * Paints a two-state button by hand and ties it to a field's stored on/off value. The constructor
 * places the toggle alone in a table, beside its label on a wide screen or below it elsewhere, and
 * then calls refresh(). A change by the user goes through onToggled() to FieldToggle, after which
 * refresh() reads the position back from the stored state.
 */
#include "ui/fields/switch_form_field.h"

#include "core/document/form_header.h"
#include "core/form/field_choices.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/device_details.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    // Without this a click would neither keep a state nor emit toggled.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ToggleSwitch::sizeHint() const
{
    // 0.85 of the toolkit's usual 52 x 32 switch.
    return {44, 27};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // The switch keeps its hinted size and sits in the middle of the widget: at a width of 64 it
    // starts at (64 - 44) / 2 = 10.
    const QRectF box((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0, hint.width(), hint.height());
    // Leaves a track of 40 x 17 inside the 44 x 27 box, thinner than the knob.
    const QRectF track = box.adjusted(2, 5, -2, -5);
    const QColor on = QColor::fromRgb(0x4C, 0xAF, 0x50);
    QColor trackColor = isChecked() ? on.lighter(150) : QColor(0xBD, 0xBD, 0xBD);
    QColor knobColor = isChecked() ? on : QColor(0xFA, 0xFA, 0xFA);
    if (!isEnabled()) {
        trackColor.setAlphaF(0.5);
        knobColor = knobColor.darker(110);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 27 - 4 = 23 across. In a box starting at 0 its left edge is at 1 when off and at
    // 44 - 23 - 1 = 20 when on.
    const double d = box.height() - 4;
    const double x = isChecked() ? box.right() - d - 1 : box.left() + 1;
    // The shadow sits one pixel lower and is drawn first, so the knob covers all but its lower
    // rim.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, box.top() + 3, d, d));
    p.setBrush(knobColor);
    p.drawEllipse(QRectF(x, box.top() + 2, d, d));
}

SwitchFormField::SwitchFormField(FieldArgs args, bool initialOn, QWidget *parent)
    : FieldControlWidget(std::move(args), parent), m_initialOn(initialOn), m_toggle(new ToggleSwitch(this))
{
    m_toggle->setObjectName(QStringLiteral("switch"));
    const QString label = FieldLook::labelOf(m_args, true);
    const bool readOnly = isReadOnly();
    if (m_args.resultDisplayType == ResultDisplayType::TABLE) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_toggle, 0, Qt::AlignCenter);
    } else if (FieldLook::isWideScreen()) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_label = FieldLook::sideLabel(label, FieldLook::labelColor(false, readOnly), FieldLook::sideLabelWidth);
        row->addWidget(m_label);
        row->addWidget(m_toggle, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch();
        setFixedHeight(FieldLook::wideRowHeight());
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 2);
        column->setSpacing(2);
        m_label = FieldLook::topLabel(label, FieldLook::labelColor(false, readOnly), 0.9);
        column->addWidget(m_label);
        column->addWidget(m_toggle, 0, Qt::AlignLeft);
        setObjectName(QStringLiteral("switchRow"));
        FieldLook::setBottomLine(this, Qt::black, 0.2);
    }
    connect(m_toggle, &QAbstractButton::toggled, this, &SwitchFormField::onToggled);
    refresh();
}

void SwitchFormField::refresh()
{
    // setChecked() emits toggled on a change; unblocked, that would run onToggled() and write to
    // the field although nobody moved the switch.
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(FieldToggle::position(m_args.entityFormField.get(), m_args.fieldTexts(), m_initialOn));
    // A read-only switch, or one without a field to hold its value, is shown but does not move.
    m_toggle->setEnabled(!isReadOnly() && m_args.entityFormField);
}

void SwitchFormField::onToggled(bool on)
{
    FieldToggle::toggle(m_args.entityFormField.get(), m_args.fieldTexts(), m_args.recordFormHeader.get(), m_args.eName, on,
                        isReadOnly());
    // Shows the stored position, which need not be the clicked one.
    refresh();
}
