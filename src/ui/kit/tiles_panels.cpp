/*
 * Supplies tiles, titled panels, action buttons, collapsible sections and a typed-out message
 * banner. In the tiles and buttons, mouse and keyboard lead to the same tap coroutine, which runs
 * a copy of the caller's callback because the widget may vanish during the wait. A collapsible
 * section keeps its state in m_expanded, and applyExpanded brings the body and arrow in line with
 * it, either animated or at once. The banner is driven by a timer whose frames advance the text
 * and colour that paintEvent then draws.
 */
#include "ui/kit/tiles_panels.h"

#include "core/foundation/task.h"
#include "core/session/settings_state.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/keyboard_tap.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace {

double unit()
{
    return DeviceDetails::defaultFontSize();
}

QColor tileWithAlpha(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// A font of that pixel size: a style sheet of its own would cost the label a style of its own.
void setPixelSize(QWidget *widget, double size)
{
    widget->setFont(TextStyle{.size = size}.font(widget->font()));
}

QLabel *sizedText(const QString &text, double size, Qt::Alignment align, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(align);
    setPixelSize(label, size);
    return label;
}

void snack(QObject *context, const QString &text, const QColor &color = KitStyle::blueGrey)
{
    // Without a notices service the message is dropped silently.
    if (auto *notices = ShellServices::notices())
        notices->showSnackBar(context, text, color, std::nullopt);
}

} // namespace

RoundedBox::RoundedBox(RoundedBoxOptions options, QWidget *parent) : QFrame(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("roundedBox"));
    const SettingsState &state = SettingsState::instance();
    // The tile's own colour needs both the multicolour setting and an index; if either is missing,
    // the header colour is used.
    m_color = state.useMultiColorTheme && m_options.index ? shell::getTextColor(*m_options.index)
                                                          : KitStyle::headerBg();
    // Over a background image the border is drawn at half opacity. m_color itself stays opaque for
    // the icon and the focus line.
    m_border = state.showBackGroundImage ? tileWithAlpha(m_color, 0.5) : m_color;
    // The border is painted (paintEvent); the content keeps clear of its line.
    setContentsMargins(1, 1, 1, 1);
    setCursor(Qt::PointingHandCursor);
    KeyboardTap::enable(this, m_options.label, [this] { task::detach(tap()); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // This kind of tile holds text lines only. The early return skips the menu, the icon and the
    // eliding label built below.
    if (m_options.displayType == RoundedBoxDisplayType::withOwnCallBack) {
        layout->addStretch(1);
        auto *label = sizedText(m_options.label, unit(), Qt::AlignCenter, QStringLiteral("tileLabel"));
        layout->addWidget(label);
        layout->addSpacing(4);
        if (m_options.secondLine)
            layout->addWidget(sizedText(*m_options.secondLine, 0.85 * unit(), Qt::AlignLeft, QStringLiteral("tileSecondLine")));
        if (m_options.thirdLine) {
            layout->addSpacing(8);
            layout->addWidget(sizedText(*m_options.thirdLine, 0.8 * unit(), Qt::AlignLeft, QStringLiteral("tileThirdLine")));
        }
        layout->addStretch(1);
        return;
    }
    if (m_options.displayType == RoundedBoxDisplayType::withMenu) {
        auto *top = new QHBoxLayout;
        top->addStretch(1);
        auto *arrow = new QToolButton;
        arrow->setObjectName(QStringLiteral("tileMenu"));
        arrow->setAutoRaise(true);
        const int size = qRound(1.2 * unit());
        arrow->setIcon(MaterialIcon::icon(QStringLiteral("arrow_drop_down"), size, tileWithAlpha(m_color, 0.4)));
        // The arrow has no click action of its own, so pressing it opens the menu straight away.
        arrow->setPopupMode(QToolButton::InstantPopup);
        // QToolButton::setMenu does not take ownership, so the menu gets the button as its parent
        // in order to be deleted with it.
        auto *menu = new QMenu(arrow);
        const QColor grey(0, 0, 0, 115);
        menu->addAction(MaterialIcon::icon(QStringLiteral("search"), qRound(unit()), grey),
                        QStringLiteral("View search form"), this,
                        [this] { task::detach(choose(ButtonActionType::search)); });
        menu->addAction(MaterialIcon::icon(QStringLiteral("add_circle"), qRound(unit()), grey),
                        QStringLiteral("Create a new entity"), this,
                        [this] { task::detach(choose(ButtonActionType::form)); });
        arrow->setMenu(menu);
        top->addWidget(arrow);
        layout->addLayout(top);
    }
    layout->addStretch(1);
    auto *icon = MaterialIcon::label(m_options.icon, qRound(2.5 * unit()), m_color);
    icon->setObjectName(QStringLiteral("tileIcon"));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    // Two lines of the label at most; a longer one ends in "…" with the whole label as tooltip.
    auto *label = new ElidingLabel(m_options.label, 2);
    label->setObjectName(QStringLiteral("tileLabel"));
    label->setAlignment(Qt::AlignCenter);
    setPixelSize(label, unit());
    layout->addWidget(label);
    layout->addStretch(1);
}

// Painted, not a style sheet: a module shows dozens of boxes, and a sheet of its own gave each box
// and every control inside it a style of its own, parsed and polished while the module opened.
void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A focused box (the keyboard's) shows a line twice as thick, in the box's own colour.
    const qreal line = hasFocus() ? 2 : 1;
    // A pen's stroke is centred on its path, so the path is moved inwards by half the line's
    // width. For a box 100 pixels wide, a line of 1 runs along 0.5 and 99.5, and the focus line of
    // 2 along 1 and 99. Without this the outer half of the stroke would be clipped.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(QPen(hasFocus() ? m_color : m_border, line));
    painter.setBrush(Qt::white);
    // Corners of 5 pixels on the box's outer edge, as a border radius is measured.
    painter.drawRoundedRect(box, 5 - line / 2, 5 - line / 2);
}

// Serves mouse and keyboard alike. A tile without a callback ignores the tap.
QCoro::Task<> RoundedBox::tap()
{
    if (!m_options.callBack)
        co_return;
    // Copied into the coroutine's frame, because the callback may suspend while the box and its
    // m_options are destroyed.
    const auto callBack = m_options.callBack;
    // Named, not braced inside co_await: g++ 12 may destroy such a temporary twice.
    RoundedBoxTap tap;
    // A tile with its own callback hands back the data it was given. The other kinds report a
    // search, so tapping the body of a menu tile does the same as its "View search form" entry.
    if (m_options.displayType == RoundedBoxDisplayType::withOwnCallBack)
        tap.data = m_options.data;
    else
        tap.buttonActionType = ButtonActionType::search;
    co_await callBack(std::move(tap));
}

// Passes on the menu entry that was picked. The callable is copied for the same reason as in tap.
QCoro::Task<> RoundedBox::choose(ButtonActionType choice)
{
    if (!m_options.callBack)
        co_return;
    const auto callBack = m_options.callBack;
    RoundedBoxTap tap;
    tap.buttonActionType = choice;
    co_await callBack(std::move(tap));
}

void RoundedBox::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The widget under the press also receives the release, even if the pointer has left it by
    // then. The rectangle check lets the user cancel a tap by dragging off the box.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        task::detach(tap());
}

// The width is an upper limit, so the panel may shrink below it in a narrow layout. The title
// strip keeps its fixed height, and the content takes what remains.
PanelBox::PanelBox(int width, const QString &title, QWidget *content, Qt::Alignment titleAlign, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panelBox"));
    setMaximumWidth(width);
    // The rules are bound to object names, since a style sheet also applies to a widget's children
    // and a bare rule would put borders and backgrounds on the content too.
    setStyleSheet(QStringLiteral("#panelBox { background: white; border: 1px solid rgba(0,0,0,31); border-radius: 5px; }"
                                 " #panelTitle { background: rgba(211,211,211,26); padding: 0 8px; }"));
    auto *layout = new QVBoxLayout(this);
    // Keeps the strip and the content off the 1 pixel border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *strip = new QLabel(title);
    strip->setObjectName(QStringLiteral("panelTitle"));
    strip->setFixedHeight(32);
    // The caller chooses the horizontal alignment; the vertical centring is added here.
    strip->setAlignment(titleAlign | Qt::AlignVCenter);
    layout->addWidget(strip);
    layout->addWidget(content, 1);
}

PanelButton::PanelButton(const QString &label, Action action, int width, bool askConfirmation,
                         std::optional<QColor> color, QWidget *parent)
    : QFrame(parent), m_label(label), m_action(std::move(action)), m_ask(askConfirmation),
      m_color(color.value_or(tileWithAlpha(KitStyle::headerBg(), 0.9)))
{
    setObjectName(QStringLiteral("panelButton"));
    setFixedSize(width, qRound(4 * unit()));
    setCursor(Qt::PointingHandCursor);
    // The border normally has the fill's colour and so does not stand out. Keyboard focus makes it
    // thicker and darker.
    setStyleSheet(QStringLiteral("#panelButton { background: %1; border: 1px solid %1; border-radius: 2px; }"
                                 " #panelButton:focus { border: 2px solid %2; }")
                      .arg(KitStyle::rgba(m_color), KitStyle::rgba(m_color.darker(160))));
    KeyboardTap::enable(this, label, [this] { task::detach(tap()); });
    // The order of the pages matters: the label is added first as page 0 and the spinner second as
    // page 1, and setBusy switches between them by these numbers.
    m_face = new QStackedWidget(this);
    auto *text = new QLabel(label);
    text->setObjectName(QStringLiteral("panelButtonLabel"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(qRound(1.2 * unit())));
    m_face->addWidget(text);
    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new CircularProgress(KitStyle::lightGreen, 12 * 0.8 * 0.25, QColor(Qt::white));
    spinner->setObjectName(QStringLiteral("panelButtonSpinner"));
    spinner->setFixedSize(qRound(2.4 * unit()), qRound(2.4 * unit()));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_face->addWidget(spinnerBox);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_face);
}

// The flag blocks further taps and the page shows the wait, so the two are changed together here.
void PanelButton::setBusy(bool busy)
{
    m_busy = busy;
    m_face->setCurrentIndex(busy ? 1 : 0);
}

// Runs the action at most once at a time: a busy button returns at once, a confirmation may come
// first, and the spinner shows until the action ends. The outcome is then reported in a snack bar.
QCoro::Task<> PanelButton::tap()
{
    if (m_busy)
        co_return;
    QPointer<PanelButton> self(this);
    if (m_ask) {
        // The label becomes part of the question, so a button labelled "Delete" asks "Do you
        // really want to Delete ?".
        const UserAction answer = co_await DialogServices::dialogs().confirmAction(
            this, QStringLiteral("Confirm"), QStringLiteral("Do you really want to ") + m_label + QStringLiteral(" ?"));
        // The button may have been destroyed while the dialog was open, so this comes before any
        // member is read.
        if (!self)
            co_return;
        if (answer != UserAction::Yes) {
            snack(this, QStringLiteral("Action is cancelled"));
            co_return;
        }
        // The button is not marked busy while the question is open, so another tap may have
        // started the action meanwhile. The check is therefore repeated.
        if (m_busy)
            co_return;
    }
    setBusy(true);
    std::optional<QString> result;
    QString failure;
    bool failed = false;
    // The copy keeps the callable and its captures alive through the wait, even if the button is
    // destroyed.
    const auto action = m_action;
    try {
        // An empty action leaves result unset, which leads to the plain success message below.
        if (action)
            result = co_await action();
    } catch (const std::exception &e) {
        // The failure is only noted here, so that success and failure share the check for a
        // destroyed button and the return from the busy state.
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    // Nothing below may run once the button is gone, since setBusy and snack both use it.
    if (!self)
        co_return;
    setBusy(false);
    // Failure shows the exception's text in red. Otherwise a returned text is trimmed and
    // appended, so " Saved " gives "Action is successfully completed. Saved"; a missing or blank
    // text gives the bare sentence.
    if (failed)
        snack(this, failure, QColor(0xD3, 0x2F, 0x2F));
    else if (result && !result->trimmed().isEmpty())
        // Two sentences, not one run-on line ("...completed Order is successfully saved").
        snack(this, QStringLiteral("Action is successfully completed. ") + result->trimmed());
    else
        snack(this, QStringLiteral("Action is successfully completed."));
}

void PanelButton::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A release outside the button cancels the tap, and a tap while busy is turned away in tap
    // itself.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        task::detach(tap());
}

ZanExpansionTile::ZanExpansionTile(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_expanded(m_options.initiallyExpanded),
      m_controller(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("zanExpansionTile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("expansionHeader"));
    m_header->setFixedHeight(m_options.headerHeight);
    m_header->setCursor(Qt::PointingHandCursor);
    // Mouse releases arrive through eventFilter and keys through KeyboardTap; both end in toggle.
    m_header->installEventFilter(this);
    // A header's title is a widget of its caller's; its text, where it is a label, names the section.
    const auto *titleLabel = qobject_cast<const QLabel *>(m_options.title);
    KeyboardTap::enable(m_header, titleLabel ? titleLabel->text() : QStringLiteral("Section"), [this] { toggle(); });
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(8, 0, 8, 0);
    if (m_options.title)
        header->addWidget(m_options.title, 1);
    m_arrow = new QLabel;
    m_arrow->setObjectName(QStringLiteral("expansionArrow"));
    header->addWidget(m_arrow);
    layout->addWidget(m_header);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("expansionBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(m_options.childrenPadding);
    // These children exist from the start. Those from makeChildren are added behind them when the
    // section first opens.
    for (QWidget *child : m_options.children)
        body->addWidget(child);
    layout->addWidget(m_body);

    m_controller->setDuration(200);
    m_controller->setEasingCurve(QEasingCurve::InCubic);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double factor = v.toDouble();
        // The body is revealed by its height limit. The curve is cubic, so halfway through the 200
        // ms of an opening the factor is 0.5 cubed, 0.125, and a body with a size hint of 300
        // pixels may be 38 high.
        m_body->setMaximumHeight(qRound(factor * m_body->sizeHint().height()));
        const QColor color = factor > 0.5 ? SettingsState::instance().primaryColor : QColor(0, 0, 0, 138);
        QTransform turn;
        // The arrow turns with the height, from pointing down at 0 to pointing up at 180 degrees,
        // and changes colour once the factor passes 0.5.
        turn.rotate(180 * factor);
        m_arrow->setPixmap(MaterialIcon::pixmap(QStringLiteral("expand_more"), 12, color).transformed(turn));
    });
    connect(m_controller, &QVariantAnimation::finished, this, [this] {
        // A closing body is hidden only now, at the end, because hiding it earlier would cut the
        // shrinking short.
        m_body->setVisible(m_expanded);
        // Opened, the body grows with what opens inside it later (a section within a line): the
        // animation's last height was only the height it had then.
        if (m_expanded)
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    // Puts the body and arrow in their first state without animation. It needs the body, arrow and
    // controller created above.
    applyExpanded(false);
}

// The saved state is looked up on showing, not in the constructor, because the tile must already
// sit inside its page for the page to be found. This happens on the first show only, so hiding and
// showing the tile again keeps the state it has.
void ZanExpansionTile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_restored)
        return;
    m_restored = true;
    // The page keeps the last state of each of its sections.
    if (Page *page = Page::of(this); page && !m_options.key.isEmpty()) {
        // The key names a property on the page, so "lines" is kept as "expansion_lines". Tiles
        // with the same key on one page therefore share a saved state. An invalid value means
        // nothing was saved, and initiallyExpanded stands.
        const QVariant saved = page->property(("expansion_" + m_options.key).toUtf8().constData());
        if (saved.isValid() && saved.toBool() != m_expanded) {
            m_expanded = saved.toBool();
            // Restoring goes round toggle, so onExpansionChanged is not called for it.
            applyExpanded(false);
        }
    }
}

// Puts off building costly children until the section is opened for the first time, whether by the
// user, by initiallyExpanded or by a restored state.
void ZanExpansionTile::makeLaterChildren()
{
    if (!m_options.makeChildren)
        return;
    // The member is emptied before the function is called, so the children are made once, even if
    // making them leads back here.
    const auto make = std::exchange(m_options.makeChildren, {});
    for (QWidget *child : make())
        m_body->layout()->addWidget(child);
}

// Makes the widgets match m_expanded, which the caller has already set. With animate the change
// runs through the controller's handlers; without it the final look is set directly.
void ZanExpansionTile::applyExpanded(bool animate)
{
    if (m_expanded) {
        // The children must exist before the animation starts, since its heights come from the
        // body's size hint.
        makeLaterChildren();
        m_body->setVisible(true);
    }
    // Starting a stopped animation begins at the end its direction leaves from, so opening runs
    // from 0 and closing from 1, even when a toggle interrupts an earlier run.
    m_controller->stop();
    m_controller->setDirection(m_expanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (animate) {
        m_controller->start();
        return;
    }
    const double end = m_expanded ? 1.0 : 0.0;
    m_body->setVisible(m_expanded);
    // Opened, the body gets no height limit, so it can grow with its content. Closed, the limit is
    // 0, which is where the next opening starts.
    m_body->setMaximumHeight(m_expanded ? QWIDGETSIZE_MAX : 0);
    QTransform turn;
    turn.rotate(180 * end);
    m_arrow->setPixmap(MaterialIcon::pixmap(QStringLiteral("expand_more"), 12,
                                            m_expanded ? SettingsState::instance().primaryColor : QColor(0, 0, 0, 138))
                           .transformed(turn));
}

// Flips the state, starts the animation, and stores the new state on the page before telling the
// caller. A tile without a key, or outside a page, is simply not remembered.
void ZanExpansionTile::toggle()
{
    m_expanded = !m_expanded;
    applyExpanded(true);
    if (Page *page = Page::of(this); page && !m_options.key.isEmpty())
        page->setProperty(("expansion_" + m_options.key).toUtf8().constData(), m_expanded);
    if (m_options.onExpansionChanged)
        m_options.onExpansionChanged(m_expanded);
}

bool ZanExpansionTile::eventFilter(QObject *watched, QEvent *event)
{
    // Only the header toggles; clicks in the body do not reach this filter. The event is still
    // passed on afterwards.
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease)
        toggle();
    return QWidget::eventFilter(watched, event);
}

AnimatedMessage::AnimatedMessage(QStringList messages, int height, QWidget *parent)
    : QWidget(parent), m_messages(std::move(messages)), m_height(height)
{
    setObjectName(QStringLiteral("animatedMessage"));
    // One blank message replaces an empty list, because frame divides by the number of messages
    // and shownText reads one by index.
    if (m_messages.isEmpty())
        m_messages << QString();
    // If the device width is not known yet, 1280 is used, which makes the banner 1024 pixels wide.
    const double width = DeviceDetails::metrics().deviceWidth > 0 ? DeviceDetails::metrics().deviceWidth : 1280;
    setFixedSize(qRound(0.8 * width), m_height);
    auto *timer = new QTimer(this);
    // One character is added per tick, so at 16 ms a text of 100 characters takes at least 1.6
    // seconds to appear.
    timer->setInterval(16);
    // QElapsedTimer is not a QObject and cannot have a parent, so the handler for destroyed
    // deletes it along with the banner.
    auto *clock = new QElapsedTimer;
    clock->start();
    connect(timer, &QTimer::timeout, this, [this, clock] { frame(clock->elapsed()); });
    connect(this, &QObject::destroyed, [clock] { delete clock; });
    timer->start();
}

void AnimatedMessage::frame(qint64 elapsedMs)
{
    m_elapsed = elapsedMs;
    // Each message has its 15 seconds, typed or not; then the next one, after the last the first.
    while (elapsedMs - m_messageStart >= qint64(messageSeconds) * 1000) {
        m_messageStart += qint64(messageSeconds) * 1000;
        m_messageIndex = (m_messageIndex + 1) % m_messages.size();
        m_characterCount = 0;
    }
    // The count stops at the message's length, and the full text then stays until its slot ends.
    if (m_characterCount < m_messages.at(m_messageIndex).size())
        ++m_characterCount;
    update();
}

QString AnimatedMessage::shownText() const
{
    return m_messages.at(m_messageIndex).left(m_characterCount);
}

QColor AnimatedMessage::currentColor() const
{
    // Forth in 225 s, back in 225 s, and so on.
    const qint64 period = 15LL * messageSeconds * 1000;
    // The phase runs through one forth and one back. At 300 seconds it lies 75 seconds into the
    // way back, so t is (450 - 300) / 225, about 0.67, and the colour is two thirds of the way to
    // deepPurple.
    const qint64 phase = m_elapsed % (2 * period);
    const double t = phase < period ? double(phase) / period : double(2 * period - phase) / period;
    const QColor a = KitStyle::blueGrey;
    const QColor b = KitStyle::deepPurple;
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

void AnimatedMessage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentColor());
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Aligned to the top left, so the characters already shown stay in place while the line grows;
    // centred text would shift with every new one.
    painter.drawText(rect().adjusted(32, 32, -32, -32), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shownText());
}
