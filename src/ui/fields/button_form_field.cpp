/*
 * Runs the action of a form button, after a question when the field wants one, and sizes its box
 * by the width of the window. The constructor picks one of two button kinds and refresh paints it
 * from the field's arguments. A click starts the coroutine onPressed, where m_running lets one
 * pass through at a time. m_wide remembers on which side of the limit of 600 the window last was,
 * so that showEvent and eventFilter ask for a new layout only when the side changes.
 */
#include "ui/fields/button_form_field.h"

#include "core/foundation/task.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/kit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

// The type is read from m_args because args has already been moved into the base. It is fixed
// here: later arguments can change the label and colours, but not the kind of button, and refresh
// relies on that.
ButtonFormField::ButtonFormField(FieldArgs args, bool confirmationRequired, QWidget *parent)
    : FieldControlWidget(std::move(args), parent), m_confirmationRequired(confirmationRequired),
      m_type(m_args.buttonType.value_or(ButtonType::normal))
{
    // A link keeps a style sheet of its own; a filled button is painted (FilledButton): a style
    // sheet per button gives each a style, parsed and polished, and the first one of a start
    // builds the style sheet machinery before the screen's first paint.
    QPushButton *button = m_type == ButtonType::href
                              ? new QPushButton(this)
                              : new FilledButton(QString(), QColor(), Qt::white, QMargins(16, 4, 16, 4), this);
    button->setObjectName(QStringLiteral("button"));
    button->setCursor(Qt::PointingHandCursor);
    m_button = button;
    auto *row = new QHBoxLayout(this);
    const double font = DeviceDetails::defaultFontSize();
    if (m_type == ButtonType::href) {
        button->setFlat(true);
        row->setContentsMargins(0, qRound(font / 2), 0, qRound(font / 2));
        row->addWidget(button, 0, Qt::AlignLeft);
    } else {
        // The measures follow the default font size: with 14 the button is at least 112 by 35 and
        // has a margin of 14 on each side.
        button->setMinimumSize(qRound(8 * font), qRound(2.5 * font));
        row->setContentsMargins(qRound(font), qRound(font), qRound(font), qRound(font));
        row->addWidget(button, 0, Qt::AlignLeft);
    }
    row->addStretch();
    m_wide = inWideWindow();
    connect(button, &QPushButton::clicked, this, [this] { task::detach(onPressed()); });
    refresh();
}

bool ButtonFormField::inWideWindow() const
{
    // A control that is not yet inside a window gets itself from window(), and its own width tells
    // nothing about the screen, so the device width is used instead. A width of exactly 600 is not
    // wide.
    const QWidget *top = window();
    const double width = top != this ? top->width() : DeviceDetails::metrics().deviceWidth;
    return width > 600;
}

QSize ButtonFormField::sizeHint() const
{
    QSize hint = FieldControlWidget::sizeHint();
    // A box 400 wide on a wide window, as a hint only: a minimum would hold a window that narrows
    // later wider than the screen.
    if (inWideWindow())
        hint.setWidth(std::max(hint.width(), 400));
    return hint;
}

void ButtonFormField::showEvent(QShowEvent *event)
{
    FieldControlWidget::showEvent(event);
    QWidget *top = window();
    // The window is known for sure only on showing, and the control may have moved to another one
    // since. The filter is taken off the old window, if that still exists, so that its resizes no
    // longer count here.
    if (top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    // The earlier answer may have come from the device width, so it is compared again now that the
    // real window is there.
    if (m_wide != inWideWindow()) {
        m_wide = !m_wide;
        updateGeometry();
    }
}

bool ButtonFormField::eventFilter(QObject *watched, QEvent *event)
{
    // Layouts keep a widget's hint until it says the hint changed.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_wide != inWideWindow()) {
        m_wide = !m_wide;
        updateGeometry();
    }
    return FieldControlWidget::eventFilter(watched, event);
}

QString ButtonFormField::label() const
{
    return m_args.eLabel && !m_args.eLabel->isEmpty() ? *m_args.eLabel : m_args.eName;
}

void ButtonFormField::refresh()
{
    m_button->setText(label());
    const bool readOnly = isReadOnly();
    // A read-only link stays enabled and only turns black; onPressed is what refuses the press.
    if (m_type == ButtonType::href) {
        m_button->setEnabled(true);
        m_button->setStyleSheet(QStringLiteral("QPushButton#button { border: none; text-align: left; color: %1; padding: 0; }")
                                    .arg(readOnly ? QStringLiteral("black") : QStringLiteral("#1E88E5")));
        return;
    }
    m_button->setEnabled(!readOnly);
    const QColor background = readOnly ? QColor(0, 0, 0, 138) : SettingsState::schemeColor(QStringLiteral("button"));
    const TextStyle text = DeviceDetails::fieldTextWhite();
    // The cast holds because the constructor makes a FilledButton for every type but href, and
    // href has returned above.
    auto *filled = static_cast<FilledButton *>(m_button);
    filled->setFont(text.font(filled->font()));
    filled->setColorsInEveryState(background, text.color.value_or(Qt::white));
}

QCoro::Task<> ButtonFormField::onPressed()
{
    if (isReadOnly() || !m_args.buttonFunction || m_running)
        co_return;
    QPointer<ButtonFormField> self(this);
    // Raised before the question is asked, so that a press while the dialog is open is ignored
    // too. Every way out below has to lower it again as long as the control exists.
    m_running = true;
    // Taken once, so that the question and the notice of cancelling name the same action even if
    // the arguments change during the wait.
    const QString shownLabel = label();
    if (m_confirmationRequired) {
        auto asking = DialogServices::dialogs().confirmAction(this, QStringLiteral("Confirm Action"),
                                                              QStringLiteral("Do you really want to ") + shownLabel);
        const UserAction answer = co_await std::move(asking);
        if (!self)
            co_return;
        if (answer != UserAction::Yes) {
            m_running = false;
            if (ShellNotices *notices = ShellServices::notices())
                notices->showSnackBar(this, shownLabel + QStringLiteral(" action is cancelled"), KitStyle::blueGrey,
                                      std::nullopt);
            co_return;
        }
    }
    // The path has precedence over the application; with neither, the action gets an empty
    // argument.
    std::any argument;
    if (m_args.buttonPath)
        argument = *m_args.buttonPath;
    else if (m_args.application.has_value())
        argument = m_args.application;
    // A local copy keeps the action alive through the wait, even if the control and its arguments
    // are destroyed meanwhile.
    FieldButtonAction action = m_args.buttonFunction;
    try {
        auto running = action(this, std::move(argument));
        co_await std::move(running);
    } catch (...) {
        // Without this a failed action would leave the button ignoring each later press. The
        // exception itself goes on to whoever awaits the task.
        if (self)
            m_running = false;
        throw;
    }
    if (self)
        m_running = false;
}
