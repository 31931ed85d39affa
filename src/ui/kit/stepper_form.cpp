/*
 * Builds a scrolling column of step rows, each followed by a box for its content, and ends it with
 * a row that saves. Taps, "Next" and "Previous" all meet in setCurrentStep, which stores the step,
 * has render redraw the rows from m_currentStep, and then signals the change. The save button and
 * the closing row share callLastStepAction, where m_saving keeps one run at a time. The buttons
 * for moving between lines are created only if hasRowControls holds during construction, so the
 * code that touches them asks the same question first.
 */
#include "ui/kit/stepper_form.h"

#include "core/foundation/task.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

int stepperFontUnit()
{
    return qRound(DeviceDetails::defaultFontSize());
}

// A white icon on a coloured disc.
QPixmap disc(const QString &icon, const QColor &color, double iconSize)
{
    const int side = qRound(2 * DeviceDetails::defaultFontSize());
    // A new pixmap holds undefined pixels, so it is made transparent before painting; otherwise
    // the corners outside the disc could show garbage.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(pixmap.rect());
    const QPixmap glyph = MaterialIcon::pixmap(icon, qRound(iconSize), Qt::white);
    painter.drawPixmap((side - glyph.width()) / 2, (side - glyph.height()) / 2, glyph);
    return pixmap;
}

QColor stepperWithAlpha(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

} // namespace

StepperForm::StepperForm(std::vector<StepContent> steps, StepperOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("stepperForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    scroll->setWidget(column);

    for (size_t i = 0; i < steps.size(); ++i) {
        // Only pointers are kept here; the widgets belong to their Qt parents once the layouts
        // take them in.
        Row row{};
        row.row = new QWidget;
        row.row->setObjectName(QStringLiteral("stepRow_%1").arg(i));
        // The row is a plain widget without a click signal, so eventFilter turns a mouse release
        // on it into a step tap.
        row.row->installEventFilter(this);
        auto *rowLayout = new QHBoxLayout(row.row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        row.circle = new QLabel;
        row.circle->setObjectName(QStringLiteral("stepCircle"));
        rowLayout->addWidget(row.circle);
        rowLayout->addSpacing(14);
        // A step may come without a title or content. An empty widget stands in, so the layout
        // keeps its shape and render can use row.content without a null check.
        QWidget *title = steps[i].title ? steps[i].title : new QWidget;
        rowLayout->addWidget(title, 1);
        layout->addWidget(row.row);

        auto *connector = new QWidget;
        auto *connectorLayout = new QHBoxLayout(connector);
        // Centres the 8 pixel bar under the disc, whose radius is one font size. With a font size
        // of 14 the disc's centre lies at 14, and the bar runs from 10 to 18.
        connectorLayout->setContentsMargins(stepperFontUnit() - 4, 0, 0, 0);
        row.bar = new QWidget;
        row.bar->setFixedWidth(8);
        row.bar->setAttribute(Qt::WA_StyledBackground);
        connectorLayout->addWidget(row.bar);
        row.box = new QWidget;
        auto *boxLayout = new QVBoxLayout(row.box);
        boxLayout->setContentsMargins(16, 4, 4, 4);
        row.content = steps[i].content ? steps[i].content : new QWidget;
        boxLayout->addWidget(row.content);
        row.buttons = new QWidget;
        auto *buttons = new QHBoxLayout(row.buttons);
        buttons->setContentsMargins(0, 16, 0, 0);
        // Every step gets its own pair of buttons, but they act on m_currentStep and not on the
        // step they sit in. That works because render shows only the open step's buttons.
        auto *next = KitStyle::filledButton(QStringLiteral("Next"), KitStyle::headerBg(), Qt::white,
                                            QStringLiteral("stepNext"));
        connect(next, &QPushButton::clicked, this, &StepperForm::onStepContinue);
        row.previous = new QPushButton(QStringLiteral("Previous"));
        row.previous->setObjectName(QStringLiteral("stepPrevious"));
        row.previous->setFlat(true);
        row.previous->setStyleSheet(QStringLiteral("color: grey;"));
        connect(row.previous, &QPushButton::clicked, this, &StepperForm::onStepCancel);
        buttons->addWidget(next);
        buttons->addWidget(row.previous);
        buttons->addStretch(1);
        boxLayout->addWidget(row.buttons);
        connectorLayout->addWidget(row.box, 1);
        layout->addWidget(connector);
        m_rows.push_back(row);
    }

    m_closingRow = new QWidget;
    m_closingRow->setObjectName(QStringLiteral("stepClosingRow"));
    m_closingRow->installEventFilter(this);
    auto *closing = new QHBoxLayout(m_closingRow);
    closing->setContentsMargins(0, 4, 0, 4);
    m_closingCircle = new QLabel;
    m_closingCircle->setPixmap(disc(QStringLiteral("save"), KitStyle::green, 1.1 * DeviceDetails::defaultFontSize()));
    closing->addWidget(m_closingCircle);
    closing->addSpacing(14);
    closing->addWidget(makeSaveBar(), 1);
    layout->addWidget(m_closingRow);
    // The steps keep their own heights at the top; what the window has to spare stays below them.
    layout->addStretch(1);
    // Comes last because render reads m_rows and, through renderSaveBar, the tool buttons that
    // makeSaveBar creates.
    render();
}

// The callbacks and the entity type are not changed after construction, so the answer stays the
// same for the form's life. This is what lets renderSaveBar use the button pointers and chooseGoTo
// call the callbacks without checks of their own.
bool StepperForm::hasRowControls() const
{
    return m_options.formEntityType == FormEntityType::multiple && m_options.showNextRow &&
           m_options.showPreviousRow && m_options.showRow && m_options.addNewRow && m_options.duplicateRow;
}

QWidget *StepperForm::makeSaveBar()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(32);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("stepperSave"));
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px;"
                                       " padding: 6px 14px; %2 }")
                            .arg(KitStyle::rgba(KitStyle::green), DeviceDetails::fieldTextWhite().styleSheet()));
    connect(save, &QPushButton::clicked, this, [this] { task::detach(callLastStepAction()); });
    layout->addWidget(save);
    // Without row controls the three pointers stay null and the bar holds just the save button.
    if (hasRowControls()) {
        m_previousRow = new QToolButton;
        m_previousRow->setObjectName(QStringLiteral("stepperPreviousRow"));
        m_previousRow->setText(QStringLiteral("<<"));
        m_previousRow->setToolTip(QStringLiteral("Previous Row"));
        connect(m_previousRow, &QToolButton::clicked, this, [this] { task::detach(m_options.showPreviousRow()); });
        m_nextRow = new QToolButton;
        m_nextRow->setObjectName(QStringLiteral("stepperNextRow"));
        m_nextRow->setText(QStringLiteral(">>"));
        m_nextRow->setToolTip(QStringLiteral("Next Row"));
        connect(m_nextRow, &QToolButton::clicked, this, [this] { task::detach(m_options.showNextRow()); });
        m_goTo = new QToolButton;
        m_goTo->setObjectName(QStringLiteral("stepperGoTo"));
        m_goTo->setToolTip(QStringLiteral("Next Row"));
        m_goTo->setIcon(MaterialIcon::icon(QStringLiteral("more_vert"), stepperFontUnit() + 6, QColor(0, 0, 0, 115)));
        connect(m_goTo, &QToolButton::clicked, this, [this] { (void)openGoToList(); });
        layout->addWidget(m_previousRow);
        layout->addWidget(m_nextRow);
        layout->addWidget(m_goTo);
    }
    layout->addStretch(1);
    return bar;
}

void StepperForm::renderSaveBar()
{
    if (!hasRowControls())
        return;
    // Rows count from 0. With 5 rows, "<<" is enabled from row 1 on, and ">>" up to row 3, since 3
    // + 1 < 5; on row 4 it is disabled.
    m_previousRow->setEnabled(m_options.currentRow >= 1);
    m_nextRow->setEnabled(m_options.currentRow + 1 < m_options.noOfRows);
    // The rows may have changed: an open list is closed, the next one reads them again.
    if (m_goToList)
        m_goToList->close();
}

GoToList *StepperForm::openGoToList()
{
    if (!hasRowControls())
        return nullptr;
    // A list still open from an earlier press is closed before m_goToList is pointed at the new
    // one.
    if (m_goToList)
        m_goToList->close();
    QPointer<StepperForm> self(this);
    // The list asks for entries after this method has returned, so the callback holds a guarded
    // pointer and answers with an empty entry once the form is gone.
    m_goToList = new GoToList(goToEntryCount(), [self](int row) { return self ? self->goToEntryAt(row) : GoToEntry{}; }, this);
    connect(m_goToList, &GoToList::chosen, this, [this](int value) { task::detach(chooseGoTo(value)); });
    const int actions = m_options.hideRowActions ? 0 : 2;
    m_goToList->popUpUnder(m_goTo, actions + m_options.currentRow);
    return m_goToList;
}

// A negative number of rows counts as zero, which keeps the count fit for the reserve in
// goToEntries.
int StepperForm::goToEntryCount() const
{
    return (m_options.hideRowActions ? 0 : 2) + qMax(0, m_options.noOfRows);
}

// Maps a position in the list to its entry. With the actions shown, position 2 becomes value 0 and
// reads "View Row No 1": values count from 0, labels from 1. The caller keeps row below
// goToEntryCount, as no upper bound is checked here.
StepperForm::GoToEntry StepperForm::goToEntryAt(int row) const
{
    if (!m_options.hideRowActions) {
        if (row == 0)
            return {addNewRowValue, QStringLiteral("Add New Row"), QStringLiteral("add_circle_outline")};
        if (row == 1)
            return {duplicateRowValue, QStringLiteral("Duplicate Row"), QStringLiteral("content_copy")};
        row -= 2;
    }
    return {row, QStringLiteral("View Row No ") + QString::number(row + 1), QStringLiteral("navigate_next")};
}

std::vector<StepperForm::GoToEntry> StepperForm::goToEntries() const
{
    std::vector<GoToEntry> entries;
    const int count = goToEntryCount();
    entries.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row)
        entries.push_back(goToEntryAt(row));
    return entries;
}

// The value is checked against the number of rows at the time of the choice, so a line that no
// longer exists is ignored: with 5 rows, 4 is shown and 5 does nothing.
QCoro::Task<> StepperForm::chooseGoTo(int value)
{
    if (!hasRowControls())
        co_return;
    if (value == addNewRowValue)
        co_await m_options.addNewRow();
    else if (value == duplicateRowValue)
        co_await m_options.duplicateRow();
    else if (value >= 0 && value < m_options.noOfRows)
        co_await m_options.showRow(value);
}

void StepperForm::setCurrentRow(int currentRow, int noOfRows)
{
    // Both numbers are stored before the save bar is redrawn, because the state of ">>" depends on
    // the two together.
    m_options.currentRow = currentRow;
    m_options.noOfRows = noOfRows;
    renderSaveBar();
}

void StepperForm::setCurrentStep(int step)
{
    // Choosing the open step again neither redraws nor signals.
    if (step == m_currentStep)
        return;
    m_currentStep = step;
    // Rows are redrawn before the signal, so a listener finds the form already showing the new
    // step.
    render();
    Q_EMIT currentStepChanged(step);
}

void StepperForm::onStepTap(int step)
{
    setCurrentStep(step);
}

void StepperForm::onStepContinue()
{
    const int lastEntry = 2 * stepCount();
    setCurrentStep(m_currentStep < lastEntry ? m_currentStep + 1 : 0);
}

void StepperForm::onStepCancel()
{
    // On step 0 the result is 0 again, and setCurrentStep then does nothing.
    setCurrentStep(std::max(0, m_currentStep - 1));
}

QCoro::Task<> StepperForm::callLastStepAction()
{
    if (m_saving)
        co_return;
    if (!m_options.lastStepAction) {
        co_await DialogServices::dialogs().showDialogMessage(this, QStringLiteral("No function defined for this action"),
                                                             QStringLiteral("Error!"));
        co_return;
    }
    // Set before the first wait on the action, so a second press made while it runs returns at the
    // check above.
    m_saving = true;
    // The form may be destroyed while the action is suspended, so m_saving is touched afterwards
    // only through this guard.
    QPointer<StepperForm> self(this);
    // The copy lives in the coroutine's frame and keeps the callable and its captures alive even
    // if the form and its m_options go away.
    const auto action = m_options.lastStepAction;
    try {
        co_await action();
    } catch (...) {
        // A failed action must free the form for another try; the exception still goes on to
        // whoever awaits this task.
        if (self)
            m_saving = false;
        throw;
    }
    if (self)
        m_saving = false;
}

// Derives the whole look from m_currentStep, so it can be called at any time after construction.
// With step 2 of four open, steps 0 and 1 are drawn as done, step 2 as open and step 3 as later.
void StepperForm::render()
{
    const double icon = 0.9 * DeviceDetails::defaultFontSize();
    for (int i = 0; i < stepCount(); ++i) {
        Row &row = m_rows[static_cast<size_t>(i)];
        const bool open = i == m_currentStep;
        const bool done = i < m_currentStep;
        if (open)
            row.circle->setPixmap(disc(QStringLiteral("edit_road"), KitStyle::headerBg(), icon));
        else if (done)
            row.circle->setPixmap(disc(QStringLiteral("check"), stepperWithAlpha(KitStyle::green, 0.7), icon));
        else
            row.circle->setPixmap(disc(QStringLiteral("mode_edit"), QColor(0, 0, 0, 115), icon));
        row.circle->setProperty("stepState", open ? "open" : done ? "done" : "later");
        const QColor barColor = open ? KitStyle::headerBg() : done ? KitStyle::green : QColor(0, 0, 0, 115);
        row.bar->setStyleSheet(QStringLiteral("background: %1;").arg(KitStyle::rgba(barColor)));
        row.content->setVisible(open);
        row.buttons->setVisible(open);
        row.previous->setVisible(open && m_currentStep != 0);
        // The box shares a layout row with the bar, so its height sets the length of the
        // connecting line. An open box may grow to 11 font sizes plus 80, which is 234 pixels at a
        // size of 14. A closed one keeps at least 24, so the line between two discs does not
        // vanish.
        row.box->setMaximumHeight(open ? qRound(11 * DeviceDetails::defaultFontSize()) + 80 : 70);
        row.box->setMinimumHeight(open ? 0 : 24);
    }
    renderSaveBar();
}

// Releases reach a row directly or from children that ignore them, such as the disc's label. A
// child that accepts the mouse, such as the save button, keeps its own clicks, so they do not also
// count for the row. Returning false lets the row handle the event as usual.
bool StepperForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_closingRow) {
            task::detach(callLastStepAction());
            return false;
        }
        for (int i = 0; i < stepCount(); ++i)
            if (watched == m_rows[static_cast<size_t>(i)].row) {
                onStepTap(i);
                return false;
            }
    }
    return QWidget::eventFilter(watched, event);
}
