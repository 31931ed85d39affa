/*
 * Builds the point-of-sale page and keeps its parts in step with the loading state and the window
 * size. The constructor makes the bar, a progress page and the content page, then feeds the
 * cubit's current state to onState, which starts the load or shows the content. Catalogue,
 * receipt, scan field and order buttons share one PosOrder, while the search box talks only to the
 * cubit. State changes, resizes and showing lead to applyLayout, which alone decides the widths,
 * the heights and what stands beside what.
 */
#include "ui/pos/pos_screen.h"

#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/pos/pos_bloc_cubit.h"
#include "core/pos/pos_order.h"
#include "core/search/navigate_form_link.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/device_metrics.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/pos/calculator_pad.h"
#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_receipt.h"
#include "ui/shell/navigator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// The left area holds rail, two tile columns and the receipt side by side from this width.
constexpr int kPosSideBySideReceipt = 112 + 2 * 180 + 24 + 420;
// The same 420 is the last term of the sum above, which comes to 916; change both together, or the
// receipt is placed beside the tiles without room for it.
constexpr int kPosReceiptWidth = 420;

// Makes an icon-only bar button. It has no text, so the accessible name is what a screen reader
// can announce.
QToolButton *posBarAction(const QString &icon, const QString &objectName, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setIcon(MaterialIcon::icon(icon, 24, KitStyle::headerText()));
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

// The field is made without a parent; adding it to the layout makes this box its owner. The cubit
// is held by a QPointer, as it belongs to the screen and not to this box.
PosSearchBox::PosSearchBox(PosBlocCubit *cubit, QWidget *parent) : QWidget(parent), m_cubit(cubit), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("posSearchBox"));
    // A plain QWidget paints its palette's window colour only with this on; without it the
    // translucent white set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    QColor white(Qt::white);
    white.setAlphaF(0.9);
    p.setColor(QPalette::Window, white);
    setPalette(p);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(6);
    auto *icon = new QLabel;
    const int unit = qRound(DeviceDetails::defaultFontSize() * 1.1);
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("search"), unit, KitStyle::headerBg()));
    layout->addWidget(icon);
    m_field->setObjectName(QStringLiteral("posSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Search"));
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: black; }"));
    layout->addWidget(m_field, 1);
    // Every change of three or more characters searches; there is no delay to wait for.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_cubit)
            return;
        // Typing "abc" searches once, at the third character. Deleting back to "ab" takes neither
        // branch, so the results of "abc" stay until the box is emptied or holds three characters
        // again.
        if (text.size() >= 3)
            task::detach(m_cubit->searchData(text));
        else if (text.isEmpty())
            task::detach(m_cubit->clearSearch());
    });
}

// Side by side, the two widths add up to the given width: 1300 gives 992 and 308, 1200 gives 900
// and 300, 601 gives 451 and 150. At 600 and below the areas are stacked, so both get the full
// width.
PosScreen::Split PosScreen::splitFor(int width)
{
    if (width > 1200)
        return {width - 308, 308, true};
    if (width > 600) {
        const int right = qRound(width * 0.25);
        return {width - right, right, true};
    }
    return {width, width, false};
}

// The cubit and the order are children of the screen and are destroyed with it.
PosScreen::PosScreen(const PageRequest &, QWidget *parent)
    : QWidget(parent), m_cubit(new PosBlocCubit({}, this)), m_order(new PosOrder(this))
{
    setObjectName(PageNames::posScreen);
    DeviceDetails::setAll(this);
    m_bar = new AppBar(QString(), KitStyle::headerBg(), KitStyle::headerText());
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(16);
    auto *titleText = new QLabel(kTitle);
    // Kept so that applyLayout can hide the title on narrow screens and leave its room to the
    // search box.
    m_titleText = titleText;
    titleText->setObjectName(QStringLiteral("posTitle"));
    titleText->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;")
                                 .arg(KitStyle::rgba(KitStyle::headerText()))
                                 .arg(qRound(DeviceDetails::defaultFontSize() * 1.3)));
    titleRow->addWidget(titleText);
    m_search = new PosSearchBox(m_cubit);
    // applyLayout never sets the maximum width below this 72; keep the two numbers equal.
    m_search->setMinimumWidth(72);
    titleRow->addWidget(m_search, 1);
    m_bar->setTitleWidget(title, false);

    QToolButton *search = posBarAction(QStringLiteral("search"), QStringLiteral("posShiftSearch"), QStringLiteral("Search shifts"));
    connect(search, &QToolButton::clicked, this, [this] { GlobalStates::navigateToSearchScreen(this, QStringLiteral("pos_shift_data")); });
    QToolButton *settings = posBarAction(QStringLiteral("settings"), QStringLiteral("posSettings"), QStringLiteral("Settings"));
    connect(settings, &QToolButton::clicked, this, [this] { GlobalStates::navigateToAppSettings(this); });
    QToolButton *shift = posBarAction(QStringLiteral("radio_button_checked"), QStringLiteral("posNewShift"), QStringLiteral("New shift"));
    connect(shift, &QToolButton::clicked, this, &PosScreen::openShiftForm);
    m_bar->addAction(search);
    m_bar->addAction(settings);
    m_bar->addAction(shift);

    m_stack = new QStackedWidget;
    m_progress = new QWidget;
    m_progress->setObjectName(QStringLiteral("posProgress"));
    auto *progressLayout = new QVBoxLayout(m_progress);
    progressLayout->addStretch(1);
    auto *spinner = new CircularProgress(KitStyle::headerBg());
    progressLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *fetching = new QLabel(QStringLiteral("Fetching all data"));
    fetching->setAlignment(Qt::AlignCenter);
    progressLayout->addWidget(fetching);
    progressLayout->addStretch(1);
    // The first page added to a stacked widget is its current one, so the progress page shows
    // until onState switches.
    m_stack->addWidget(m_progress);
    m_stack->addWidget(buildContent());
    KitStyle::makeOpaquePage(m_stack);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(m_bar, m_stack));

    // Every opening starts a new order.
    m_order->posResetToANewOrder();
    // The signal tells only of later changes, so the current state is passed by hand just after
    // connecting. For an initial state that call also starts the catalogue load. Both come after
    // buildContent, since onState uses the widgets made there.
    connect(m_cubit, &PosBlocCubit::stateChanged, this, &PosScreen::onState);
    onState(m_cubit->state());
}

// Nests the page as scroll area, content, then left and right areas. The directions and widths
// given here are only starting values; applyLayout replaces them.
QWidget *PosScreen::buildContent()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("posBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, content wider than the viewport could not be reached, so applyLayout
    // must keep the areas within the width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("posContent"));
    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, content);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_left = new QWidget;
    m_leftLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_left);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(8);
    m_catalogue = new CategoryBlockContent(m_order);
    m_receipt = new PaymentReceipt(m_order);
    m_receipt->setFixedWidth(kPosReceiptWidth);
    m_leftLayout->addWidget(m_catalogue, 1);
    m_leftLayout->addWidget(m_receipt, 0, Qt::AlignTop | Qt::AlignHCenter);

    m_right = new QWidget;
    m_right->setObjectName(QStringLiteral("posRightPanel"));
    auto *rightLayout = new QVBoxLayout(m_right);
    rightLayout->setContentsMargins(4, 0, 8, 8);
    // A widget of its own inside the right panel, so the column can be narrower than the panel and
    // be aligned right or centred in it.
    m_rightColumn = new QWidget;
    auto *column = new QVBoxLayout(m_rightColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scan = new PosScan(m_order);
    m_display = new ResultDisplay;
    m_pad = new NumberPadCard(m_display);
    m_orderPanel = new OrderPanel(m_order);
    column->addWidget(m_scan);
    column->addSpacing(8);
    column->addWidget(m_display);
    column->addSpacing(4);
    column->addWidget(m_pad);
    m_buttonsTotal = new QLabel;
    m_buttonsTotal->setObjectName(QStringLiteral("posButtonsTotal"));
    m_buttonsTotal->setAlignment(Qt::AlignCenter);
    m_buttonsTotal->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-size: %2px; padding: 6px; "
                                                 "border-radius: 5px; }")
                                      .arg(KitStyle::rgba(KitStyle::blueGrey))
                                      .arg(qRound(1.4 * DeviceDetails::defaultFontSize())));
    // Called once by hand for the total the order already has, then on each change. The label is
    // the context object of the connection, so the connection ends when the label is destroyed.
    const auto showTotal = [this](const QString &total) { m_buttonsTotal->setText(QStringLiteral("Total Amount ") + total); };
    showTotal(m_order->totalAmountController().text());
    connect(&m_order->totalAmountController(), &TextController::textChanged, m_buttonsTotal, showTotal);
    column->addSpacing(4);
    column->addWidget(m_buttonsTotal);
    column->addWidget(m_orderPanel);
    rightLayout->addWidget(m_rightColumn, 0, Qt::AlignTop | Qt::AlignRight);
    rightLayout->addStretch(1);

    m_outer->addWidget(m_left, 0, Qt::AlignTop);
    m_outer->addWidget(m_right, 0, Qt::AlignTop);
    m_scroll->setWidget(content);
    // The areas are sized from the scroll area's own size, once its layout has given it one.
    m_scroll->installEventFilter(this);
    return m_scroll;
}

bool PosScreen::isShowingProgress() const { return m_stack->currentWidget() == m_progress; }

// The initial state returns early and leaves the progress page up. Other states, errors included,
// go on to render and bring the content to the front.
void PosScreen::onState(const PosBlocState &state)
{
    switch (state.kind) {
    case PosBlocState::Kind::Initial:
        m_stack->setCurrentWidget(m_progress);
        // The catalogue loads once per opening, not on every state that shows the progress.
        if (!m_cubit->hasStartedLoading())
            task::detach(m_cubit->refreshWidget());
        return;
    case PosBlocState::Kind::Searching:
    case PosBlocState::Kind::Loaded:
    case PosBlocState::Kind::SearchCompleted:
        break;
    case PosBlocState::Kind::Error:
        // The dialog is detached, not awaited: the content is still rendered and the progress page
        // left, so an error does not keep the user on the spinner.
        task::detach(DialogServices::dialogs().showDialogMessage(
            this, QStringLiteral("Error in completing last action :\n") + state.message + QLatin1Char(' '), QStringLiteral("Error")));
        break;
    }
    m_catalogue->render(state);
    // A state without category data leaves the scan field with the catalogue it had.
    if (state.categoryData)
        m_scan->setCatalogue(state.categoryData);
    m_stack->setCurrentWidget(m_scroll);
    // The sizes are worked out again here because the scroll area may have kept an old size while
    // the progress page hid it.
    applyLayout();
}

// Sizes the whole page from the room available now. It can be called at any time and as often as
// needed, since it sets every size, direction and visibility afresh and builds on nothing from the
// call before.
void PosScreen::applyLayout()
{
    // An event that arrives before buildContent has made the scroll area finds nothing to size.
    if (!m_scroll)
        return;
    // The size changes below can trigger a resize event that leads back here; the flag makes such
    // a nested call return at once.
    if (m_applying)
        return;
    // Cleared only on the last line of this method. A return added in between would leave the flag
    // set and stop all later layouts.
    m_applying = true;
    // The room beside a vertical scroll bar, whether or not the bar shows yet: laying the page out
    // may make it appear, and the content must not be pushed under it.
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    // Falls back to the screen's own width while the scroll area has none. The floor of 200 keeps
    // the widths derived below positive.
    const int width = qMax(200, m_scroll->width() > 0 ? m_scroll->width() - bar : this->width() - bar);
    const int height = m_scroll->viewport()->height() > 0 ? m_scroll->viewport()->height() : this->height();
    const Split split = splitFor(width);
    m_outer->setDirection(split.sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_buttonsTotal->setVisible(!split.sideBySide);
    m_left->setFixedWidth(split.left);
    m_right->setFixedWidth(split.right);
    // The right-hand column stays within 300 and the panel it stands in.
    const int column = split.sideBySide ? qMax(120, qMin(300, split.right - 12)) : qMin(360, split.right - 12);
    // For a usable width of 1300 the panel is 308 and the column 296; for 601 they are 150 and
    // 138. Stacked, a width of 360 gives a column of 348, and one of 600 gives the limit of 360.
    m_rightColumn->setFixedWidth(column);
    m_pad->setPadWidth(column);
    m_right->layout()->setAlignment(m_rightColumn, Qt::AlignTop | (split.sideBySide ? Qt::AlignRight : Qt::AlignHCenter));
    // The left area reaches 916 only from a usable width of 1224 (1224 - 308). Between 601 and
    // 1200 it is at most 900, so there the receipt stands below the catalogue although the right
    // panel is still beside both.
    const bool receiptBeside = split.left >= kPosSideBySideReceipt;
    m_leftLayout->setDirection(receiptBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside the catalogue the receipt gets its full 420, as the left area is then at least 916.
    // It shrinks only in a left area under 428: one of 360 gives 352.
    m_receipt->setFixedWidth(qMin(kPosReceiptWidth, split.left - 8));
    if (receiptBeside && split.sideBySide) {
        // Both lists use nearly the full height here: 800 gives a catalogue of 792 and receipt
        // lines of 600.
        m_catalogue->setFixedHeight(qMax(360, height - 8));
        m_receipt->setLinesHeight(height - 200);
    } else {
        // With the receipt below, the catalogue takes about 62 percent of the height, so part of
        // the receipt can stay in view. A height of 800 gives 496 for the catalogue and 266 for
        // the lines; 500 gives the least catalogue height, 360, and 166; 1000 gives 620 and the
        // greatest lines height, 320.
        m_catalogue->setFixedHeight(qMax(360, qMin(height - 8, qRound(height * 0.62))));
        m_receipt->setLinesHeight(qMin(320, qMax(160, height / 3)));
    }
    m_search->setMaximumWidth(qMax(72, width / 2));
    // On a phone the search takes the title's place: both would not fit beside the bar's actions.
    // Decided from the screen's own width: while the catalogue loads, the hidden scroll area keeps
    // the size it was made with, and a title shown then widened a phone's window for good.
    m_titleText->setVisible(this->width() - bar >= 480);
    m_applying = false;
}

// Needed besides the event filter: a hidden scroll area may get no resize of its own, yet the
// title's visibility depends on the screen's width.
void PosScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    DeviceDetails::setAll(this);
    applyLayout();
}

// Only listens: the event is passed on to the base class, so the scroll area still handles its own
// resize.
bool PosScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        applyLayout();
    return QWidget::eventFilter(watched, event);
}

void PosScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
}

// Looks up the menu path without blocking the page, then opens the form on one blank row made from
// the path's fields. When the lookup gives nothing usable it ends silently.
void PosScreen::openShiftForm()
{
    QPointer<PosScreen> self(this);
    // The pointer is passed as a parameter because parameters are copied into the coroutine's
    // frame. A capture would live in the temporary lambda, which is gone by the time the coroutine
    // resumes.
    task::detach([](QPointer<PosScreen> self) -> QCoro::Task<> {
        auto lookUp = metadata::getMenuPathFromEntityPath(QStringLiteral("pos_shift_data"));
        // The screen can be closed during this wait. The QPointer is then null, which is why it is
        // checked before anything else happens.
        const std::shared_ptr<MenuPath> menuPath = co_await std::move(lookUp);
        // Without the menu path, its definition or its fields there is no form to open.
        if (!self || !menuPath || !menuPath->entityDefinition || menuPath->formFields.isEmpty())
            co_return;
        // A separate definition object, because its field list is replaced below; setting that on
        // the menu path's own definition would change it for everyone who shares it.
        auto definition = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*menuPath->entityDefinition));
        auto fields = std::make_shared<EntityDefinition::FieldList>();
        Value blank = Value::object();
        for (const std::shared_ptr<MenuFormField> &field : menuPath->formFields) {
            if (!field)
                continue;
            fields->append(std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)));
            // One key per field name. Fields without a name all fall under the same empty key.
            blank[toStd(field->name.value_or(QString()))] = "";
        }
        // The form takes its rows under "items": the new shift is the one blank row.
        auto data = std::make_shared<Value>(Value{{"items", Value::array({std::move(blank)})}});
        definition->formFields = fields;
        NavigateFormLink link;
        link.pathUrl = QStringLiteral("pos_shift_data");
        link.entityDefinition = definition;
        // The raw pointer is good here because the screen was checked after the wait and nothing
        // suspends between that check and this line.
        link.context = self.data();
        link.data = data;
        link.menuPath = menuPath;
        link.formViewMode = FormViewMode::create;
        link.formScreenFlag = true;
        link.loadFromLocalDb = false;
        (void)link.navigate();
    }(self));
}

// Must run before the page is asked for by name. Each call of the registered function makes a new
// screen, and so a new cubit and a new order.
void PosScreen::install()
{
    PageRegistry::add(PageNames::posScreen, [](const PageRequest &request) -> QWidget * { return new PosScreen(request); });
}
