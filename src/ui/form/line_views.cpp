/*
 * Shows the lines of a tab either as a scrolling list of expandable cards or as a step form that
 * edits one line at a time. Both work from a LinesContext, pairing the item at an index with the
 * line document at the same index, and both send line actions through startLineAction as detached
 * tasks. The list makes cards through a CardColumn callback and a card's fields when it opens. The
 * step form rebuilds its whole stepper on each move, and keeps its position on a separate memory
 * widget so that a later form can resume there.
 */
#include "ui/form/line_views.h"

#include "core/document/form_header.h"
#include "core/form/field_args.h"
#include "core/form/form_screen_cards.h"
#include "core/form/form_screen_records.h"
#include "core/form/line_actions.h"
#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"
#include "ui/fields/generic_form_field.h"
#include "ui/form/form_field_factory.h"
#include "ui/kit/card_column.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/rounded_surface.h"
#include "ui/kit/status_views.h"
#include "ui/kit/stepper_form.h"
#include "ui/kit/tiles_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that holds the current line index on the memory widget.
// StepperFormSingleEntity writes it in moveTo and reads it when constructed.
const char *const kLineStepProperty = "pontumLineStep";

QLabel *lineSmallText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lineCardTitle"));
    // Font and colour set directly: a sheet per card's title was a good part of making a card.
    QFont font = label->font();
    font.setPixelSize(qRound(DeviceDetails::defaultFontSize() * 0.85));
    label->setFont(font);
    KitStyle::setTextColor(label, QColor(0x26, 0x32, 0x38));
    // With text interaction off the label leaves mouse presses unhandled, so they pass on to the
    // widget behind it. The small minimum width lets a long title be squeezed instead of widening
    // the card.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setMinimumWidth(40);
    return label;
}

// Makes the content of one step. The card description comes from one of two builders, depending on
// whether the document uses field details, and its kind decides the widget: an editable field, an
// empty placeholder, or the factory's control.
QWidget *stepFieldCard(const LinesContext &context, const std::shared_ptr<FormHeader> &document, const Value &record,
                       const std::shared_ptr<MenuFormField> &field, int position, FormScreenCards::Controllers &controllers,
                       QWidget *parent)
{
    const FormTabTitle &tab = context.record.formTabTitle;
    // The tab titled "Actions" takes the path without field details even where the document uses
    // them.
    const bool details = FormScreenCards::usesFieldDetails(*document, tab) && tab.title != QLatin1String("Actions");
    const FieldCard card = details
        ? FormScreenCards::withFieldDetails(record, *document, field, tab, context.record.appInstance.get())
        : FormScreenCards::withoutFieldDetails(record, *document, field, tab, context.record.appInstance.get(),
                                               controllers, position);
    if (card.kind == FieldCard::Kind::control && card.field) {
        FieldPlace place;
        place.entityPath = card.entityPath;
        // The place names the surrounding form, the top-level document if there is one and else
        // the tab's, while the field itself is bound to the line's document.
        place.formHeader = context.record.topLevelFormHeader ? context.record.topLevelFormHeader : context.record.formHeader;
        place.appInstance = context.record.appInstance;
        return new GenericFormField(card.field, document, place, parent);
    }
    // An empty widget instead of null, so that the step still has content and the numbering of the
    // steps stays unbroken.
    if (card.kind == FieldCard::Kind::nothing)
        return new QWidget(parent);
    return FormFieldFactory::makeControl(card, parent);
}

// Finds the save function by looking at the tab's document, then the top-level document, then the
// parent copy of the tab's document, and takes the first one set. An empty function is returned if
// none has one, and the caller has to test for it.
FormHeader::FormFunctions saveFunctionOf(const LinesContext &context)
{
    for (const std::shared_ptr<FormHeader> &candidate :
         {context.record.formHeader, context.record.topLevelFormHeader,
          context.record.formHeader ? context.record.formHeader->parentFormCopy : nullptr})
        if (candidate && candidate->formFunctions)
            return candidate->formFunctions;
    return {};
}

} // namespace

// Keeps its own copy of the entries, since choose checks them long after the caller's list may be
// gone. The menu is filled once here, so a change in what is allowed needs a new button.
ActionMenuButton::ActionMenuButton(const std::vector<LinesTabLogic::LineMenuEntry> &entries,
                                   std::function<void(FormAction)> onChoose, const QString &objectName, QWidget *parent)
    : QToolButton(parent), m_entries(entries), m_onChoose(std::move(onChoose))
{
    setObjectName(objectName);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    const int size = qRound(DeviceDetails::defaultFontSize() * 1.6);
    setIcon(MaterialIcon::icon(QStringLiteral("more_vert"), size, QColor(0x45, 0x5A, 0x64)));
    setIconSize(QSize(size, size));
    setToolTip(QStringLiteral("Line actions"));
    // Qt draws a small arrow on a tool button that has a menu; the empty indicator image removes
    // it.
    setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    // Parented to the button because setMenu does not take ownership.
    auto *menu = new QMenu(this);
    for (const auto &entry : m_entries) {
        const QColor color = entry.action == FormAction::delete_ ? QColor(0x9C, 0x27, 0xB0) : QColor(0x75, 0x75, 0x75);
        QAction *item = menu->addAction(MaterialIcon::icon(entry.icon, 20, color), entry.text);
        item->setEnabled(entry.enabled);
        item->setData(static_cast<int>(entry.action));
        // The action is captured by value, as entry is only a reference into the loop. Going
        // through choose gives a click the same checks as a direct call.
        connect(item, &QAction::triggered, this, [this, action = entry.action] { choose(action); });
    }
    setMenu(menu);
}

// Acts only if the action is listed and enabled and a callback is set; otherwise the call is
// ignored. The first match ends the search, so an action listed twice still runs once.
void ActionMenuButton::choose(FormAction action)
{
    for (const auto &entry : m_entries)
        if (entry.action == action && entry.enabled && m_onChoose) {
            m_onChoose(action);
            return;
        }
}

ActionMenuButton *makeRowAddMenu(std::function<void(FormAction)> onChoose, QWidget *parent)
{
    const std::vector<LinesTabLogic::LineMenuEntry> entries{
        {QStringLiteral("Add New Entity"), QStringLiteral("add_circle_outline"), FormAction::add, true},
        {QStringLiteral("Duplicate Entity"), QStringLiteral("content_copy"), FormAction::duplicate, true},
    };
    return new ActionMenuButton(entries, std::move(onChoose), QStringLiteral("rowActionMenu"), parent);
}

// Gathers the tab's context and the chosen line into one request and runs it without waiting. The
// document, the line's values and the index are optional. The request is moved into the task and
// shares ownership of the documents, so the caller may let go of its own pointers.
void startLineAction(QObject *context, const RecordContext &record, FormAction action,
                     std::shared_ptr<FormHeader> lineHeader, std::optional<Value> lineMap, std::optional<int> index)
{
    LineActionRequest request;
    request.instance = record.appInstance;
    request.tabHeader = record.formHeader;
    request.context = context;
    request.lineHeader = std::move(lineHeader);
    request.tabTitle = record.formTabTitle;
    request.menuPath = record.menuPath;
    request.topLevelFormHeader = record.topLevelFormHeader;
    request.action = action;
    request.lineMap = std::move(lineMap);
    request.lineIndex = index;
    task::detach(LineActions::runLineAction(std::move(request)));
}

LineItems lineItemsOf(Value items)
{
    return TabRecords(std::move(items));
}

// ---- line cards ----

FormLineRowList::FormLineRowList(LinesContext context, QWidget *parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("formLineRowList"));
    // Through the palette: a sheet here reached every card made inside.
    KitStyle::fillWith(this, KitStyle::pageBg);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const int count = static_cast<int>(m_context.items->size());
    // With no items or no tab document only the status view is shown and m_column stays null,
    // which is why cardCount and cardOf check it.
    if (count == 0 || !m_context.record.formHeader) {
        outer->addWidget(new ShowUnKnownStatus(this));
        return;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("lineCardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // An opaque page under the cards: a see-through one leaves traces behind when the cards
    // open, close or scroll.
    KitStyle::makeOpaquePage(m_scroll->viewport());
    outer->addWidget(m_scroll);
    // The count is fixed here and the callback uses this, so the column must not call it once the
    // list is gone. It is a child of the list through the scroll area.
    m_column = new CardColumn(m_scroll, count, [this, count](int index) { return makeCard(index, count); });
    m_column->setObjectName(QStringLiteral("lineCards"));
    // A card that never opened is made again alike; one whose fields were made keeps them (and
    // what the user did there) for as long as the list stands.
    m_column->setMayForget([](const QWidget *card) {
        // A card without a tile is the plain status card, which holds no input. The name
        // lineCardBody must stay the one makeCard gives the opened body; with a different name, a
        // closed card holding edits would count as forgettable.
        const auto *tile = card->findChild<ZanExpansionTile *>();
        return !tile || (!tile->isExpanded() && !card->findChild<QWidget *>(QStringLiteral("lineCardBody")));
    });
}

int FormLineRowList::cardCount() const
{
    return m_column ? m_column->madeCards() : 0;
}

// Returns the card if it is already made and has it made otherwise, so a caller can reach a line
// that has not been scrolled to yet.
QWidget *FormLineRowList::cardOf(int index)
{
    if (!m_column)
        return nullptr;
    if (QWidget *made = m_column->card(index))
        return made;
    return m_column->makeCard(index);
}

// Builds the card for one line inside a wrapper that supplies the outer margins. The wrapper has
// no parent when returned; the column that asked for it places it.
QWidget *FormLineRowList::makeCard(int index, int count)
{
    const std::shared_ptr<FormHeader> &tab = m_context.record.formHeader;
    auto *card = new RoundedSurface(QColor(255, 255, 255, 235), 5);
    card->setBorder(QColor(0xCF, 0xD8, 0xDC));
    card->setObjectName(QStringLiteral("lineCard_%1").arg(index));
    auto *wrapper = new QWidget;
    auto *margin = new QVBoxLayout(wrapper);
    // Only the last card gets the large bottom margin, which leaves room to scroll past it. With 5
    // cards, index 4 gets 128 pixels and indexes 0 to 3 get 0.
    margin->setContentsMargins(8, 8, 8, index + 1 == count ? 128 : 0);
    margin->addWidget(card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);

    const std::shared_ptr<FormHeader> line = tab->lineAt(std::size_t(index));
    if (!line) {
        // The items hold more lines than the tab has documents for: this card has nothing to edit.
        auto *status = new QLabel(QStringLiteral("# %1 - Unknown Status").arg(index + 1), card);
        status->setObjectName(QStringLiteral("lineCardStatus"));
        status->setContentsMargins(12, 10, 12, 10);
        layout->addWidget(status);
        return wrapper;
    }
    // Must come before formData is read, so that the title and the fields are built from the line
    // as prepared. A line without data is treated as an empty object.
    LinesTabLogic::prepareLineForCard(*line, *tab);
    const Value data = line->formData ? *line->formData : Value::object();

    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (!m_context.hideLineActions) {
        // The card's menu keeps its own line and the tab's context, never the other lines.
        const Value lineMap = std::size_t(index) < m_context.items->size() ? (*m_context.items)[std::size_t(index)] : Value();
        QPointer<QWidget> self(this);
        // The menu may be used much later, so it holds the line by shared pointer and the list by
        // guarded pointer; once the list is gone a choice does nothing.
        auto *menu = new ActionMenuButton(
            LinesTabLogic::lineMenuEntries(*line, tab.get(), m_context.record.menuPath.get()),
            [self, record = m_context.record, line, lineMap, index](FormAction action) {
                if (self)
                    startLineAction(self, record, action, line, lineMap, index);
            },
            QStringLiteral("lineActionMenu"), title);
        row->addWidget(menu);
    }
    row->addWidget(lineSmallText(LinesTabLogic::cardTitle(data, index, SettingsState::instance().noOfElementsOnTitle),
                                 title),
                   1);

    // Inside the card the roles shift one level down: the line becomes the form document and the
    // tab's document becomes the top-level one.
    RecordContext lineContext = m_context.record;
    lineContext.formHeader = line;
    lineContext.topLevelFormHeader = tab;

    ZanExpansionTile::Options options;
    // The tab title keeps cards of different tabs apart and the index those of one tab: the third
    // card of a tab titled "Items" gets "lineCard/Items/2".
    options.key = QStringLiteral("lineCard/") + m_context.record.formTabTitle.title + QLatin1Char('/')
        + QString::number(index);
    options.title = title;
    // A line's fields are made when its card first opens: made for every card at once, a dozen
    // lines held the window for a second.
    options.makeChildren = [lineContext, data]() -> QList<QWidget *> {
        // Uses only copies taken when the card was made, so it does not depend on the list, and
        // the fields start from the data of that moment even if the card is opened much later.
        auto *body = new QFrame;
        body->setObjectName(QStringLiteral("lineCardBody"));
        body->setStyleSheet(QStringLiteral("#lineCardBody { background: #FAFAFA; border-top: 1px solid #ECEFF1; }"));
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(4, 4, 4, 4);
        bodyLayout->addWidget(new FormItemList(lineContext, data, std::nullopt, body));
        return {body};
    };
    options.headerHeight = qRound(DeviceDetails::defaultFontSize() * 3);
    // One shared index remembers the card opened last, so a list built again opens that card.
    // Closing a card leaves the index as it is.
    options.initiallyExpanded = ScreenState::instance().expandedLineIndex == index;
    options.onExpansionChanged = [index](bool open) {
        if (open)
            ScreenState::instance().expandedLineIndex = index;
    };
    layout->addWidget(new ZanExpansionTile(options, card));
    return wrapper;
}

// ---- step form ----

StepperFormSingleEntity::StepperFormSingleEntity(LinesContext context, FormEntityType type, QWidget *memory,
                                                 QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_type(type), m_memory(memory)
{
    // A missing property reads as 0, so a first visit starts at the first line. The remembered
    // index may be too high by now; rebuild clamps it for a form with multiple lines.
    setObjectName(QStringLiteral("stepperFormSingleEntity"));
    if (m_memory)
        m_index = m_memory->property(kLineStepProperty).toInt();
    auto *layout = new QVBoxLayout(this);
    // The widget has no settled width yet, so the device width serves until the first resize. The
    // layout must already be set, because placeSides reaches it through layout().
    placeSides(DeviceDetails::metrics().deviceWidth);
    // The sides follow the width given (see resizeEvent), so the form asks little width of its
    // page: one built on a wide window must not hold the window wide at a phone's width.
    setMinimumWidth(kNarrowest);
    m_holder = new QWidget(this);
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_holder);
    scroll->viewport()->setAutoFillBackground(false);
    m_holder->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(scroll);
    // Comes last because rebuild fills the layout of m_holder.
    rebuild();
}

// Above 600 pixels each side takes a fifth of the width, so 1000 gives 200 left and right and 600
// for the form. At 600 or less the sides are 8. The bottom margin follows the font size instead.
void StepperFormSingleEntity::placeSides(double width)
{
    const int side = width > 600 ? qRound(width * 0.2) : 8;
    layout()->setContentsMargins(side, 0, side, qRound(DeviceDetails::defaultFontSize() * 4));
}

void StepperFormSingleEntity::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSides(width());
}

// Does not check the index itself, so callers test the range first. The new position is stored on
// the memory widget before the rebuild, so it survives this form.
void StepperFormSingleEntity::moveTo(int index)
{
    m_index = index;
    if (m_memory)
        m_memory->setProperty(kLineStepProperty, index);
    rebuild();
}

// Discards the current stepper and builds a new one for the line at m_index. Everything that
// depends on the line is worked out again here: its document, its record, the step fields and the
// row count.
void StepperFormSingleEntity::rebuild()
{
    QLayout *layout = m_holder->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once so that old and new do not show together, but deleted later because a
            // move is started by a callback of the very stepper being replaced. The layout item is
            // ours to delete after takeAt.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Cleared before the early return below, so that it does not keep pointing at a stepper about
    // to be deleted.
    m_stepper = nullptr;
    const std::shared_ptr<FormHeader> &tab = m_context.record.formHeader;
    if (!tab)
        return;
    // Lines may have been removed since the index was stored. Only the multiple type is clamped.
    if (m_type == FormEntityType::multiple)
        m_index = LinesTabLogic::clampedLineIndex(m_index, *tab);
    const std::shared_ptr<FormHeader> document = LinesTabLogic::stepDocument(*tab, tab, m_type, m_index);
    const int lineCount = tab->formLines ? static_cast<int>(tab->formLines->size()) : 0;
    // An index without an item gives an empty object, so the fields can still be made.
    const Value record = std::size_t(m_index) < m_context.items->size() ? (*m_context.items)[std::size_t(m_index)]
        : Value::object();
    std::vector<StepContent> steps;
    if (document) {
        // Prepared before stepFields reads the document, so that the steps reflect the prepared
        // definition.
        FormScreenRecords::prepareNewEntityDefinition(*document, record);
        int position = 0;
        for (const auto &field : LinesTabLogic::stepFields(*document)) {
            // Titles count from 1 while stepFieldCard receives the position from 0.
            auto *title = new QLabel(LinesTabLogic::stepTitle(position + 1, *field));
            title->setObjectName(QStringLiteral("stepTitle"));
            title->setStyleSheet(QStringLiteral("font-style: italic; color: #37474F;"));
            QWidget *content = stepFieldCard(m_context, document, record, field, position, m_controllers, nullptr);
            steps.push_back({title, content});
            ++position;
        }
    }
    StepperOptions options;
    options.formEntityType = m_type;
    options.currentRow = m_index;
    options.noOfRows = lineCount;
    options.hideRowActions = m_context.hideLineActions;
    // The callbacks are held by the stepper and may resume after this form is gone, so each of
    // them tests this guarded pointer before touching the form.
    QPointer<StepperFormSingleEntity> self(this);
    // The save function is looked up when the last step is confirmed, not when the form is built,
    // so one that was set in the meantime is found. If none is found the user gets a message.
    options.lastStepAction = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        const FormHeader::FormFunctions save = saveFunctionOf(self->m_context);
        if (save) {
            auto task = save(FormAction::save, self.data(), nullptr);
            co_await std::move(task);
            co_return;
        }
        auto task = DialogServices::dialogs().showDialogMessage(self.data(), QStringLiteral("No function found for this action"),
                                                                QStringLiteral("Error!"));
        co_await std::move(task);
    };
    // Stops at the last line: with 3 lines, index 1 moves on to 2, and at index 2 the test 3 < 3
    // fails and nothing happens.
    options.showNextRow = [self]() -> QCoro::Task<> {
        if (self && self->m_context.record.formHeader && self->m_context.record.formHeader->formLines
            && self->m_index + 1 < static_cast<int>(self->m_context.record.formHeader->formLines->size()))
            self->moveTo(self->m_index + 1);
        co_return;
    };
    options.showPreviousRow = [self]() -> QCoro::Task<> {
        if (self && self->m_index > 0)
            self->moveTo(self->m_index - 1);
        co_return;
    };
    // The row counts from 0. A row outside the lines is ignored, since moveTo would store it
    // unchecked.
    options.showRow = [self](int row) -> QCoro::Task<> {
        if (self && self->m_context.record.formHeader && self->m_context.record.formHeader->formLines && row >= 0
            && row < static_cast<int>(self->m_context.record.formHeader->formLines->size()))
            self->moveTo(row);
        co_return;
    };
    // Shared by adding and duplicating. The line and its values are fetched for the index current
    // at the time of the call; if there is no item at that index, the map stays empty and the
    // action still starts.
    const auto lineAction = [self](FormAction action) -> QCoro::Task<> {
        if (!self)
            co_return;
        const std::shared_ptr<FormHeader> &tabHeader = self->m_context.record.formHeader;
        std::shared_ptr<FormHeader> line =
            tabHeader ? LinesTabLogic::stepDocument(*tabHeader, tabHeader, self->m_type, self->m_index) : nullptr;
        std::optional<Value> map;
        if (std::size_t(self->m_index) < self->m_context.items->size())
            map = (*self->m_context.items)[std::size_t(self->m_index)];
        startLineAction(self.data(), self->m_context.record, action, line, map, self->m_index);
        co_return;
    };
    // Each callback captures its own copy of lineAction, because the local one ends with rebuild.
    options.addNewRow = [lineAction]() { return lineAction(FormAction::add); };
    options.duplicateRow = [lineAction]() { return lineAction(FormAction::duplicate); };
    m_stepper = new StepperForm(std::move(steps), std::move(options), m_holder);
    m_stepper->setObjectName(QStringLiteral("lineStepper"));
    layout->addWidget(m_stepper);
    // A child added to a parent that is already visible starts hidden, so after a move the new
    // stepper has to be shown explicitly.
    m_stepper->show();
}
