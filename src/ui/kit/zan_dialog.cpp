/*
 * Builds modal dialogs as panels and lays them over a host widget in a DialogOverlay. The
 * ZanDialog functions share one path: make the panel, resolve the host from the context, open the
 * overlay, then co_await its result while the event loop keeps running. Buttons pass their answer
 * to finish(), and the code after the await turns the QVariant into a typed result. The progress
 * pop-up differs: it returns straight away and is closed through a QPointer or a handle.
 * ZanDialogService forwards to these functions, and TextEntryScanner takes the same path with a
 * text box.
 */
#include "ui/kit/zan_dialog.h"

#include "core/foundation/string_extension.h"
#include "core/document/form_header.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/kit_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The white box of an alert dialog: title, content, then the actions at the end of a row.
QFrame *alertPanel(const QString &title, QWidget *content, const QList<QWidget *> &actions)
{
    // The content has the stretch, so spare height goes to it while the title and buttons keep
    // their own. With no actions, as for the progress pop-up, no button row is added at all.
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("dialogPanel"));
    panel->setStyleSheet(QStringLiteral("#dialogPanel { background: white; border-radius: 6px; }"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto *titleLabel = KitStyle::styledLabel(title, DeviceDetails::headerTextBlack(), QStringLiteral("dialogTitle"));
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(content, 1);
    if (!actions.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        for (QWidget *action : actions)
            row->addWidget(action);
        layout->addLayout(row);
    }
    return panel;
}

// Wraps content in a frameless area that scrolls only up and down. The area takes ownership of the
// content and fits it to its own width, so word-wrapped labels break at the panel's edge.
QScrollArea *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dialog's own colour shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The style rule below selects by object name, so a nameless content gets one first and an
    // existing name is kept. Selecting by name also leaves the backgrounds of the child widgets
    // alone.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("dialogContent") : content->objectName());
    content->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(content->objectName()));
    scroll->setWidget(content);
    return scroll;
}

// Falls back to 800 when the metrics hold no positive height, so sizes worked out from it stay
// above zero: 0.3 of it still gives a box 240 high.
double deviceHeight()
{
    const double h = DeviceDetails::metrics().deviceHeight;
    return h > 0 ? h : 800;
}

// The same guard for the width. With a width of 0, min(360, width - 32) would be -32; the fallback
// of 1280 gives 360, and a window 360 wide gives 328.
double dialogDeviceWidth()
{
    const double w = DeviceDetails::metrics().deviceWidth;
    return w > 0 ? w : 1280;
}

// The panel may be null, since openMadeInPlace opens the overlay first and sets the panel
// afterwards. A missing host throws before any overlay exists; in the coroutines that exception
// reaches the caller when it awaits the task, while showProgressPopUp throws directly.
DialogOverlay *open(QWidget *host, bool dismissible, QWidget *panel)
{
    if (!host)
        throw std::invalid_argument("a dialog needs a widget to be shown over");
    auto *overlay = new DialogOverlay(host, dismissible);
    overlay->setPanel(panel);
    return overlay;
}

// A dialog whose panel is made in its place over the window, `make(overlay)`: a large panel (a
// form, a search form) made first and handed to the overlay after was styled again, all of it.
template <typename Make>
DialogOverlay *openMadeInPlace(QWidget *host, bool dismissible, Make make)
{
    DialogOverlay *overlay = open(host, dismissible, nullptr);
    overlay->setPanel(make(overlay));
    return overlay;
}

// Ties a progress pop-up to the lifetime of an object, so an early return or an exception in the
// caller also closes it. The handle does not own the overlay: the QPointer turns null when the
// overlay is deleted, and a late close() then finds nothing to do.
class OverlayProgressHandle : public ProgressHandle {
public:
    explicit OverlayProgressHandle(QPointer<DialogOverlay> popUp) : m_popUp(std::move(popUp)) {}
    ~OverlayProgressHandle() override { close(); }
    void close() override { ZanDialog::closeProgressPopUp(m_popUp); }
    [[nodiscard]] bool isOpen() const override { return m_popUp && !m_popUp->isFinished(); }

private:
    QPointer<DialogOverlay> m_popUp;
};

} // namespace

namespace ZanDialog {

QWidget *childWidget(const QString &message, QWidget *child)
{
    if (child)
        return child;
    auto *label = new QLabel(message);
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(8, 8, 8, 8);
    return label;
}

// The strings are taken by value because the coroutine outlives the call: a reference could dangle
// once the task is suspended at co_await. The default title stands in only for a missing title; an
// empty one stays empty.
QCoro::Task<> showDialogMessage(QObject *context, QString message, std::optional<QString> titleMessage, QWidget *child)
{
    auto *box = new QWidget;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(childWidget(message, child), 0, Qt::AlignCenter);
    box->setFixedHeight(qRound(0.3 * deviceHeight()));
    auto *ok = KitStyle::filledButton(QStringLiteral("Ok"), KitStyle::green, Qt::white, QStringLiteral("dialogOk"));
    auto *panel = alertPanel(titleMessage.value_or(QStringLiteral("Action Message")), box, {ok});
    panel->setMinimumWidth(std::min(360, qRound(dialogDeviceWidth()) - 32));
    auto *overlay = open(DialogOverlay::rootHost(context), false, panel);
    // The overlay is the connection's context object, so the connection goes with it and the
    // lambda never runs on a deleted overlay. The result is not read here, so finish() needs no
    // value.
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(); });
    co_await overlay->result();
}

QCoro::Task<UserAction> confirmAction(QObject *context, QString title, QString question,
                                      std::optional<QString> yesLabel, std::optional<QString> noLabel)
{
    auto *text = new QLabel(question);
    text->setObjectName(QStringLiteral("confirmQuestion"));
    text->setWordWrap(true);
    auto *yes = KitStyle::filledButton(yesLabel.value_or(QStringLiteral("Yes")), KitStyle::green, Qt::white,
                                       QStringLiteral("confirmYes"));
    auto *no = KitStyle::filledButton(noLabel.value_or(QStringLiteral("No")), KitStyle::deepOrange, Qt::white,
                                      QStringLiteral("confirmNo"));
    auto *panel = alertPanel(title, text, {yes, no});
    panel->setMinimumWidth(std::min(360, qRound(dialogDeviceWidth()) - 32));
    // The other dialogs open over the root host; this one takes the host nearest to the context.
    auto *overlay = open(DialogOverlay::nearestHost(context), false, panel);
    QObject::connect(yes, &QPushButton::clicked, overlay,
                     [overlay] { overlay->finish(static_cast<int>(UserAction::Yes)); });
    QObject::connect(no, &QPushButton::clicked, overlay, [overlay] { overlay->finish(static_cast<int>(UserAction::No)); });
    const QVariant answer = co_await overlay->result();
    // A dialog closed without an answer gives an invalid QVariant, whose toInt() is 0. Testing
    // isValid() first keeps that 0 from being read as an enum value, so Yes comes only from the
    // yes button.
    co_return answer.isValid() && answer.toInt() == static_cast<int>(UserAction::Yes) ? UserAction::Yes : UserAction::No;
}

QPointer<DialogOverlay> showProgressPopUp(QObject *context, std::optional<QString> message,
                                          std::optional<QString> labelText, QWidget *child)
{
    const QColor spinnerColor = shell::getBackGroundColor(QRandomGenerator::global()->bounded(20));
    const QString shown = message && StringExtension::isNotNull(*message)
                              ? *message
                              : QStringLiteral("Checking history and refreshing records.");
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = KitStyle::styledLabel(shown, DeviceDetails::smallTextItalic(), QStringLiteral("progressMessage"));
    text->setWordWrap(true);
    layout->addWidget(text);
    // Thirty font units, but never wider than half a phone's window.
    const int side = qRound(std::min(30 * DeviceDetails::defaultFontSize(), 0.5 * dialogDeviceWidth()));
    // With a font size of 14 and a window 1280 wide, side is min(420, 640) = 420, the spinner is
    // 140 and, with a child, its box is 156. A window 360 wide gives side 180, spinner 60 and box
    // 76.
    auto *spinnerBox = new QWidget;
    // With a child (the installer's hints) the spinner keeps only its own room, so that the child
    // shows whole without scrolling.
    spinnerBox->setFixedSize(child ? QSize(side / 3 + 16, side / 3 + 16) : QSize(side, side));
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new CircularProgress(spinnerColor, 16 * DeviceDetails::fontUnitSize(), QColor(Qt::white));
    spinner->setObjectName(QStringLiteral("progressSpinner"));
    spinner->setFixedSize(side / 3, side / 3);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addWidget(spinnerBox, 0, Qt::AlignHCenter);
    if (child)
        layout->addWidget(child);
    // The content scrolls inside the panel, so a long message or a tall child stays reachable in a
    // low window. There is no button to close it: that is left to a click outside or to the
    // caller.
    auto *panel = alertPanel(labelText.value_or(QStringLiteral("Fetching Data")), scrolling(content), {});
    panel->setObjectName(QStringLiteral("dialogPanel"));
    auto *overlay = open(DialogOverlay::rootHost(context), true, panel);
    overlay->setProperty("progressPopUp", true);
    return overlay;
}

void closeProgressPopUp(const QPointer<DialogOverlay> &popUp)
{
    if (popUp)
        popUp->finish();
}

std::unique_ptr<ProgressHandle> progressHandle(QPointer<DialogOverlay> popUp)
{
    return std::make_unique<OverlayProgressHandle>(std::move(popUp));
}

QCoro::Task<> showListMessage(QObject *context, Value map)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(KitStyle::styledLabel(QStringLiteral("Action Message"), DeviceDetails::headerTextWhite(),
                                            QStringLiteral("listMessageTitle")));
    auto *close = new DialogCloseButton;
    layout->addWidget(close, 0, Qt::AlignLeft);
    layout->addWidget(KitStyle::styledLabel(QStringLiteral("Message received from the server"),
                                            DeviceDetails::smallText(), QStringLiteral("listMessageSubtitle")));
    // Anything other than an object, such as an array or null, shows only the titles and the close
    // button.
    if (map.is_object()) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto *line = new QWidget;
            line->setObjectName(QStringLiteral("listMessageLine"));
            line->setMaximumWidth(360);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto *key = new QLabel(QString::fromStdString(it.key()));
            key->setObjectName(QStringLiteral("listMessageKey"));
            // The key takes a fixed 180 of the line's 360 at most, so the keys form a straight
            // column and the value wraps in the rest.
            key->setFixedWidth(180);
            key->setWordWrap(true);
            key->setTextInteractionFlags(Qt::TextSelectableByMouse);
            key->setStyleSheet(QStringLiteral("background: #EEEEEE; padding: 4px;"));
            auto *val = new QLabel(value::toQString(it.value()));
            val->setObjectName(QStringLiteral("listMessageValue"));
            val->setWordWrap(true);
            val->setTextInteractionFlags(Qt::TextSelectableByMouse);
            val->setStyleSheet(QStringLiteral("background: #C8E6C9; padding: 4px;"));
            row->addWidget(key);
            row->addWidget(val, 1);
            layout->addWidget(line);
        }
    }
    layout->addStretch(1);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("listMessagePanel"));
    panel->setStyleSheet(QStringLiteral("#listMessagePanel { background: %1; border-radius: 6px; }")
                             .arg(KitStyle::rgba(KitStyle::blueGrey)));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(scrolling(content));
    // A device of 1280 by 800 gives at least 400 by 300; on a window 360 wide the minimum width
    // drops to 328.
    panel->setMinimumSize(std::min(400, qRound(dialogDeviceWidth()) - 32), std::min(300, qRound(deviceHeight()) - 32));
    auto *overlay = open(DialogOverlay::rootHost(context), true, panel);
    co_await overlay->result();
}

QCoro::Task<LovPick> showRestMessage(QObject *context, LovRequest request)
{
    // The overlay is not dismissible, so a click outside does not end the choice. What the picker
    // closes with is opaque here: EmbeddedScreens both makes the picker and decodes its value, and
    // the two must agree on the format.
    QWidget *picker = EmbeddedScreens::makeLovPicker(std::move(request));
    auto *overlay = open(DialogOverlay::rootHost(context), false, picker);
    const QVariant closedWith = co_await overlay->result();
    co_return EmbeddedScreens::lovPickFrom(closedWith);
}

QCoro::Task<> showLineForm(QObject *context, LineFormRequest request)
{
    // An explicit title wins, then the form header's entityPath; with neither, the title stays
    // empty.
    QString title;
    if (request.title)
        title = *request.title;
    else if (request.formHeader && request.formHeader->entityPath)
        title = *request.formHeader->entityPath;
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("lineFormPanel"));
    panel->setStyleSheet(QStringLiteral("#lineFormPanel { background: #ECEFF1; border-radius: 6px; }"));
    panel->setMaximumSize(qRound(0.9 * dialogDeviceWidth()), qRound(0.9 * deviceHeight()));
    auto *layout = new QVBoxLayout(panel);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(KitStyle::styledLabel(title, DeviceDetails::headerTextWithBgColor(), QStringLiteral("lineFormTitle")));
    top->addStretch(1);
    top->addWidget(new DialogCloseButton);
    layout->addLayout(top);
    layout->addWidget(new LineFormDialog(request), 1);
    // The minimum and maximum width are both 0.9 of the device's, so the width is fixed while the
    // height may vary: for 1280 by 800, 1152 wide and 480 to 720 high.
    panel->setMinimumSize(qRound(0.9 * dialogDeviceWidth()), qRound(0.6 * deviceHeight()));
    auto *overlay = open(DialogOverlay::rootHost(context), true, panel);
    co_await overlay->result();
}

QCoro::Task<> showDelete(QObject *context, ConfirmedDelete deletion)
{
    auto *overlay = open(DialogOverlay::rootHost(context), true, new DeleteDialog(QStringLiteral("Delete"), std::move(deletion)));
    co_await overlay->result();
}

QCoro::Task<> showForm(QObject *context, FormDialogRequest request)
{
    // The lambda may hold the request by reference because openMadeInPlace calls it once, before
    // the first co_await. The request is moved from after this and must not be read again.
    auto *overlay = openMadeInPlace(DialogOverlay::rootHost(context), true,
                                    [&request](QWidget *parent) { return new FormDialog(std::move(request), parent); });
    co_await overlay->result();
}

QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request)
{
    // Checked before the overlay opens, so a refused request leaves nothing on screen.
    if (!request.entityDefinition)
        throw std::invalid_argument("the search dialog needs an entity definition");
    auto *overlay = openMadeInPlace(DialogOverlay::rootHost(context), true,
                                    [&request](QWidget *parent) { return new SearchDialog(std::move(request), parent); });
    co_await overlay->result();
}

} // namespace ZanDialog

// The service methods are not coroutines themselves: they move their arguments on and return the
// inner task unchanged. The child widget that ZanDialog accepts cannot be given through this
// interface.
QCoro::Task<> ZanDialogService::showDialogMessage(QObject *context, QString message, std::optional<QString> titleMessage)
{
    return ZanDialog::showDialogMessage(context, std::move(message), std::move(titleMessage));
}

QCoro::Task<UserAction> ZanDialogService::confirmAction(QObject *context, QString title, QString question,
                                                        std::optional<QString> yesLabel, std::optional<QString> noLabel)
{
    return ZanDialog::confirmAction(context, std::move(title), std::move(question), std::move(yesLabel),
                                    std::move(noLabel));
}

std::unique_ptr<ProgressHandle> ZanDialogService::showProgressPopUp(QObject *context, std::optional<QString> message,
                                                                    std::optional<QString> labelText)
{
    // The caller must keep the returned handle while its work runs, as dropping it closes the
    // pop-up at once.
    return ZanDialog::progressHandle(ZanDialog::showProgressPopUp(context, std::move(message), std::move(labelText)));
}

QCoro::Task<> ZanDialogService::showListMessage(QObject *context, Value map)
{
    return ZanDialog::showListMessage(context, std::move(map));
}

QCoro::Task<LovPick> ZanDialogService::showRestMessage(QObject *context, LovRequest request)
{
    return ZanDialog::showRestMessage(context, std::move(request));
}

QCoro::Task<> ZanDialogService::showLineForm(QObject *context, LineFormRequest request)
{
    return ZanDialog::showLineForm(context, std::move(request));
}

QCoro::Task<> ZanDialogService::showDelete(QObject *context, ConfirmedDelete deletion)
{
    return ZanDialog::showDelete(context, std::move(deletion));
}

QCoro::Task<> ZanDialogService::showForm(QObject *context, FormDialogRequest request)
{
    return ZanDialog::showForm(context, std::move(request));
}

QCoro::Task<> ZanDialogService::showSearchScreen(QObject *context, SearchDialogRequest request)
{
    return ZanDialog::showSearchScreen(context, std::move(request));
}

QCoro::Task<std::optional<QString>> TextEntryScanner::scan(QObject *context)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("scanText"));
    edit->setPlaceholderText(QStringLiteral("Barcode"));
    auto *ok = KitStyle::filledButton(QStringLiteral("Ok"), KitStyle::green, Qt::white, QStringLiteral("scanOk"));
    auto *panel = alertPanel(QStringLiteral("Scan"), edit, {ok});
    panel->setMinimumWidth(std::min(360, qRound(dialogDeviceWidth()) - 32));
    auto *overlay = open(DialogOverlay::rootHost(context), true, panel);
    // Shared by the button and the Enter key, so a reader that types its code and ends it with
    // Enter needs no click.
    auto accept = [overlay, edit] { overlay->finish(edit->text()); };
    QObject::connect(ok, &QPushButton::clicked, overlay, accept);
    QObject::connect(edit, &QLineEdit::returnPressed, overlay, accept);
    const QVariant text = co_await overlay->result();
    // An empty QString still makes a valid QVariant, so both tests are needed: one for a dismissed
    // dialog, one for an empty box. The text is not trimmed, and a single space counts as an
    // entry.
    if (!text.isValid() || text.toString().isEmpty())
        co_return std::nullopt;
    co_return text.toString();
}
