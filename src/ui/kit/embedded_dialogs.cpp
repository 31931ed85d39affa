/*
 * Builds the widgets that dialogs show: a delete confirmation with two pages, and thin frames
 * around a form, a lines view or a search screen. The inner screens come from makers kept in
 * file-wide slots, which the setters fill and the dialog constructors read while building, so a
 * maker set later changes only dialogs built after it. The delete dialog runs the deletion it was
 * given as a coroutine and turns the report or the exception into the text of its second page. A
 * list-of-values choice travels through the dialog's closing value as a map of two strings and is
 * read back here.
 */
#include "ui/kit/embedded_dialogs.h"

#include "core/connectors/http_error.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/task.h"
#include "core/shell/delete_outcome.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/header_background.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/zan_dialog.h"

#include <QVariantMap>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Falls back to 1280 while the metrics hold no positive width, so the sizes worked out from it
// never become zero or negative for that reason.
double embeddedDeviceWidth()
{
    const double w = DeviceDetails::metrics().deviceWidth;
    return w > 0 ? w : 1280;
}

QWidget *placeholder(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("embeddedPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumSize(240, 160);
    return label;
}

ServiceSlot<EmbeddedScreens::FormScreenMaker> g_dialogFormMaker("form screen of the form dialog");

// The result may be an empty function, so callers test it before calling it and use the
// placeholder otherwise.
const EmbeddedScreens::FormScreenMaker &formMaker()
{
    return g_dialogFormMaker.get();
}
ServiceSlot<EmbeddedScreens::LinesViewMaker> g_dialogLinesMaker("lines view of the line-form dialog");

const EmbeddedScreens::LinesViewMaker &linesMaker()
{
    return g_dialogLinesMaker.get();
}
ServiceSlot<EmbeddedScreens::SearchScreenMaker> g_dialogSearchMaker("search screen of the search dialog");

const EmbeddedScreens::SearchScreenMaker &searchMaker()
{
    return g_dialogSearchMaker.get();
}
ServiceSlot<EmbeddedScreens::LovPickerMaker> g_lovPickerMaker("list-of-values picker");

const EmbeddedScreens::LovPickerMaker &lovPickerMaker()
{
    return g_lovPickerMaker.get();
}

} // namespace

DialogCloseButton::DialogCloseButton(QWidget *parent) : QPushButton(QStringLiteral("Close"), parent)
{
    setObjectName(QStringLiteral("dialogCloseButton"));
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                 " padding: 6px 16px; text-align: left; }")
                      .arg(KitStyle::rgba(KitStyle::headerBg())));
    // The overlay is looked up at the click, not at construction, because the button may be built
    // before it is placed in a dialog. Outside an overlay the click does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto *overlay = DialogOverlay::of(this))
            overlay->finish();
    });
}

namespace EmbeddedScreens {

FormScreenMaker setFormScreen(FormScreenMaker maker)
{
    return g_dialogFormMaker.set(std::move(maker));
}
LinesViewMaker setLinesView(LinesViewMaker maker)
{
    return g_dialogLinesMaker.set(std::move(maker));
}
SearchScreenMaker setSearchScreen(SearchScreenMaker maker)
{
    return g_dialogSearchMaker.set(std::move(maker));
}
LovPickerMaker setLovPicker(LovPickerMaker maker)
{
    return g_lovPickerMaker.set(std::move(maker));
}
QWidget *makeLovPicker(LovRequest request)
{
    // The request is moved only in the branch that calls the maker; the placeholder takes nothing
    // from it.
    return lovPickerMaker() ? lovPickerMaker()(std::move(request)) : placeholder(QStringLiteral("List of values"));
}
// The row is written out as text, which lovPickFrom parses again; the keys "row" and "text" must
// stay the same in both.
QVariant lovChoiceValue(const LovChoice &choice)
{
    return QVariantMap{{QStringLiteral("row"), value::dump(choice.row)}, {QStringLiteral("text"), choice.text}};
}
// Tells three endings apart by the type of the value: the cancel text as a string, a map holding a
// choice, and anything else, such as an invalid QVariant, which leaves the pick as constructed. A
// row that does not parse becomes a default Value while the choice still counts as made.
LovPick lovPickFrom(const QVariant &closedWith)
{
    LovPick pick;
    if (closedWith.typeId() == QMetaType::QString && closedWith.toString() == LovPick::cancelText()) {
        pick.cancelled = true;
    } else if (closedWith.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = closedWith.toMap();
        pick.chosen = LovChoice{value::parse(map.value(QStringLiteral("row")).toString()).value_or(Value()),
                                map.value(QStringLiteral("text")).toString()};
    }
    return pick;
}
double lineFormSize()
{
    const std::optional<double> unit = DeviceDetails::uploadFontUnit();
    // A font unit of 1.92, as the upload control sets on a screen 1920 wide and 1080 high, gives
    // 64 * 1.92 = 122.88.
    return unit ? 64 * *unit : 256;
}

} // namespace EmbeddedScreens

DeleteDialog::DeleteDialog(QString title, ConfirmedDelete deletion, QWidget *parent)
    : QWidget(parent), m_deletion(std::move(deletion))
{
    setObjectName(QStringLiteral("deleteDialog"));
    // A plain QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // The side is 400 on a device wider than 600 and the full device width otherwise: 1280 gives
    // 400, 360 gives 360, and exactly 600 still gives 600.
    const int side = embeddedDeviceWidth() > 600 ? 400 : qRound(embeddedDeviceWidth());
    setFixedSize(side, side);
    setStyleSheet(QStringLiteral("#deleteDialog { background: white; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(KitStyle::dialogTitleBar(title));
    m_body = new QStackedWidget;
    layout->addWidget(m_body, 1);

    const int gap = qRound(2 * DeviceDetails::defaultFontSize());
    auto *question = new QWidget;
    auto *questionLayout = new QVBoxLayout(question);
    questionLayout->addStretch(1);
    auto *text = new QLabel(QStringLiteral("Do you really want to delete the entity?"));
    text->setObjectName(QStringLiteral("deleteQuestion"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    questionLayout->addWidget(text);
    questionLayout->addSpacing(gap);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *yes = KitStyle::filledButton(QStringLiteral("Yes"), KitStyle::green, Qt::white, QStringLiteral("deleteYes"));
    auto *no = KitStyle::filledButton(QStringLiteral("No"), KitStyle::deepOrange, Qt::white, QStringLiteral("deleteNo"));
    buttons->addWidget(yes);
    buttons->addSpacing(gap);
    buttons->addWidget(no);
    buttons->addStretch(1);
    questionLayout->addLayout(buttons);
    questionLayout->addStretch(1);
    // Added first, so the question is page 0 and the answer below is page 1; showAnswer relies on
    // that order.
    m_body->addWidget(question);

    m_answer = new QLabel;
    m_answer->setObjectName(QStringLiteral("deleteAnswer"));
    m_answer->setAlignment(Qt::AlignCenter);
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyle answerStyle = DeviceDetails::headerTextWhite();
    // The borrowed style is meant for white text, which would vanish on this dialog's white
    // background, so its colour is replaced.
    answerStyle.color = KitStyle::headerBg();
    m_answer->setStyleSheet(answerStyle.styleSheet());
    const int side4 = qRound(4 * DeviceDetails::defaultFontSize());
    m_answer->setContentsMargins(side4, 0, side4, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the label follow the width of the scroll area, so a long message wraps and scrolls only
    // downwards.
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_answer);
    m_body->addWidget(scroll);

    connect(no, &QPushButton::clicked, this, [this] {
        if (auto *overlay = DialogOverlay::of(this))
            overlay->finish();
    });
    // The click handler cannot await, so the coroutine is detached; confirmDelete itself guards
    // against repeated presses.
    connect(yes, &QPushButton::clicked, this, [this] { task::detach(confirmDelete()); });
}

QString DeleteDialog::answerText() const
{
    // A cut-off answer brought no message from the server: the text says what to do instead.
    if (m_heading == DeleteOutcomeTexts::kUnknownHeading)
        return m_heading + QStringLiteral("\n\n") + m_serverMessage;
    // A refusal by the connector arrives here with an empty message, and its heading already
    // carries the reason.
    if (m_serverMessage.isEmpty())
        return m_heading;
    return m_heading + QStringLiteral("\n\nMessage received from server : ") + m_serverMessage;
}

void DeleteDialog::showAnswer(QString heading, QString message)
{
    m_heading = std::move(heading);
    m_serverMessage = std::move(message);
    m_showQuestion = false;
    m_answer->setText(answerText());
    // The switch is one way: nothing returns to the question, and m_showQuestion being false makes
    // confirmDelete return at once.
    m_body->setCurrentIndex(1);
}

// Runs the deletion at most once: m_busy blocks a second press while it is pending, and
// m_showQuestion blocks it after the answer. Each exception derived from std::exception ends as a
// report, so the user sees an answer in those cases too.
QCoro::Task<> DeleteDialog::confirmDelete()
{
    if (!m_showQuestion || m_busy)
        co_return;
    if (!m_deletion) {
        showAnswer(QStringLiteral("Delete request is complete."), QStringLiteral("Can't delete the selected entity"));
        co_return;
    }
    m_busy = true;
    // The dialog can be destroyed during the await, so it is watched from here and no member may
    // be touched afterwards until the pointer has been checked.
    QPointer<DeleteDialog> self(this);
    const QPointer<DialogOverlay> popUp = ZanDialog::showProgressPopUp(this, QStringLiteral("Delete in progress"));
    // A copy: the dialog may be gone before the deletion ends.
    const ConfirmedDelete deletion = m_deletion;
    DeleteReport report;
    try {
        // Handlers are tried in order, so the two specific ones must stay ahead of the one for
        // std::exception, which would otherwise hide their separate wording.
        report = co_await deletion();
    } catch (const OutcomeUnknownError &) {
        report = {DeleteOutcomeTexts::kUnknownHeading, DeleteOutcomeTexts::kUnknownMessage};
    } catch (const NotImplementedError &e) {
        // Refused by the connector before anything was sent: the server said nothing.
        report = {QStringLiteral("Delete failed: ") + QString::fromUtf8(e.what()), QString()};
    } catch (const std::exception &e) {
        report = {QStringLiteral("Delete failed"), QString::fromUtf8(e.what())};
    }
    // Only the pop-up this press opened is closed, whether or not the user dismissed it already.
    ZanDialog::closeProgressPopUp(popUp);
    // Checked after the pop-up is closed, so the pop-up goes away even when the dialog is already
    // gone.
    if (!self)
        co_return;
    m_busy = false;
    showAnswer(report.heading, report.serverMessage);
}

FormDialog::FormDialog(FormDialogRequest request, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formDialog"));
    setAttribute(Qt::WA_StyledBackground);
    // At most 900, and otherwise 32 less than the device: 1280 gives 900, 800 gives 768.
    setMinimumSize(qRound(std::min(900.0, embeddedDeviceWidth() - 32)), 480);
    setStyleSheet(QStringLiteral("#formDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(KitStyle::dialogTitleBar(request.name));
    QWidget *body = formMaker() ? formMaker()(request) : placeholder(QStringLiteral("Form: ") + request.name);
    layout->addWidget(body, 1);
}

LineFormDialog::LineFormDialog(const LineFormRequest &request, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lineFormDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The same size is handed to the maker, which must fit its view to it; the dialog sets no size
    // of its own.
    const double size = EmbeddedScreens::lineFormSize();
    QWidget *body = linesMaker() ? linesMaker()(request, size) : placeholder(QStringLiteral("Lines"));
    layout->addWidget(body, 1);
}

SearchDialog::SearchDialog(SearchDialogRequest request, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchDialog"));
    setMinimumSize(qRound(std::min(900.0, embeddedDeviceWidth() - 32)), 480);
    // Filled through the palette: a sheet here restyled the whole search form placed inside.
    KitStyle::fillWith(this, Qt::white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *body = searchMaker() ? searchMaker()(request) : placeholder(QStringLiteral("Search"));
    layout->addWidget(body, 1);
}
