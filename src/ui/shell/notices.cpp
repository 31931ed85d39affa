/*
 * Shows messages over a page as plain child widgets that manage their own lifetime. NoticesService
 * turns a context object into a host widget and constructs a BottomSheet or SnackBar on it,
 * keeping no pointer. The constructor does the rest: it retires earlier notices on that host,
 * starts watching the host's resizes, then places, shows and raises the new one. A notice ends by
 * hiding itself and calling deleteLater(), or with its host, which is its parent.
 */
#include "ui/shell/notices.h"

#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/shell/navigator.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used both for the container's fixed height and for the geometry in BottomSheet::place(), which
// must agree.
constexpr int kSheetHeight = 200;

// HexArgb keeps the alpha channel, which the default form of QColor::name() would drop from the
// style sheet.
QString css(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

namespace uishell {

// The widget comes back without a parent in both cases, so the caller must put it in a layout or
// own it.
QWidget *showProgressIndicator(bool flag)
{
    if (!flag) {
        auto *empty = new QWidget;
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new CircularProgress(SettingsState::schemeColor(ColorSchemes::headerBg), 15, Qt::white);
}

} // namespace uishell

// The content sits in a scroll area inside a box of fixed height. The stretches at both ends of
// the column centre it while it fits, and a longer text scrolls instead of being cut off.
QWidget *bottomSheetContainer(const QColor &color, bool showLoading, const QString &text, bool hideCloseButton)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("bottomSheetContainer"));
    box->setFixedHeight(kSheetHeight);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#bottomSheetContainer { background: %1; }").arg(css(color)));

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("bottomSheetInner"));
    // QScrollArea::setWidget() turns on the widget's own background fill, so this rule is needed
    // for the box's colour to show through.
    inner->setStyleSheet(QStringLiteral("#bottomSheetInner { background: transparent; }"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    if (showLoading) {
        column->addSpacing(16);
        QWidget *spinner = uishell::showProgressIndicator(true);
        spinner->setObjectName(QStringLiteral("sheetProgress"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    // Wrapped, a long file name broken inside, so a phone-wide sheet shows all of it.
    auto *label = new ElidingLabel(text, 8);
    label->setObjectName(QStringLiteral("sheetText"));
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(32, 16, 16, 0);
    QFont f = label->font();
    f.setPixelSize(16);
    label->setFont(f);
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(css(SettingsState::schemeColor(ColorSchemes::headerText, Qt::white))));
    column->addWidget(label);
    column->addSpacing(16);
    if (!hideCloseButton) {
        auto *close = new QPushButton(QStringLiteral("Close Message"));
        // The button is not connected here: the BottomSheet constructor finds it by this object
        // name, so the two must change together.
        close->setObjectName(QStringLiteral("closeMessageBtn"));
        const TextStyle &style = DeviceDetails::normalTextWhite();
        close->setFont(style.font(close->font()));
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 4px; padding: 8px 16px; }")
                                 .arg(css(SettingsState::schemeColor(ColorSchemes::icon))));
        column->addWidget(close, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    // Gives the column the viewport's width, so the text wraps, and at least its height, so the
    // stretches have room to work with.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(inner);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return box;
}

BottomSheet::BottomSheet(QWidget *host, const SheetRequest &request)
    : QWidget(host), m_host(host),
      m_content(bottomSheetContainer(request.color, request.showLoading, request.text, request.hideCloseButton)),
      m_modal(request.modal)
{
    setObjectName(request.modal ? QStringLiteral("modalBottomSheet") : QStringLiteral("bottomSheet"));
    m_content->setParent(this);
    // Null when the request hides the button. The slot is the class's own close(), which also
    // deletes the sheet, unlike QWidget::close().
    if (auto *close = m_content->findChild<QPushButton *>(QStringLiteral("closeMessageBtn")))
        connect(close, &QPushButton::clicked, this, &BottomSheet::close);
    // A persistent sheet replaces the one shown before on the same page.
    for (auto *other : host->findChildren<BottomSheet *>(Qt::FindDirectChildrenOnly)) {
        if (other != this && !other->isModal())
            other->close();
    }
    host->installEventFilter(this);
    place();
    show();
    raise();
}

// Searches the whole subtree, so a window or navigator may be passed as well as a page. The
// visibility test skips sheets that are closed but not yet deleted.
BottomSheet *BottomSheet::openModalOn(QWidget *host)
{
    for (auto *sheet : host->findChildren<BottomSheet *>()) {
        if (sheet->isModal() && sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

// Hiding takes effect at once, while deletion waits for the event loop, because the call can come
// from the sheet's own button or mouse handler, which must still return.
void BottomSheet::close()
{
    hide();
    deleteLater();
}

// On a host 400 wide and 800 high, a persistent sheet gets y = 600 and height 200. A modal one
// fills the 400 by 800 and puts its content at y = 600.
void BottomSheet::place()
{
    const QRect area = m_host->rect();
    if (m_modal) {
        setGeometry(area); // the barrier covers the page; the content sits at its bottom
        m_content->setGeometry(0, area.height() - kSheetHeight, area.width(), kSheetHeight);
    } else {
        setGeometry(0, area.height() - kSheetHeight, area.width(), kSheetHeight);
        m_content->setGeometry(0, 0, area.width(), kSheetHeight);
    }
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// Presses that the content's children leave unhandled arrive here too, hence the geometry test.
// With an 800 high host, a press at y = 300 closes a modal sheet and one at y = 650 does not.
void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (m_modal && !m_content->geometry().contains(event->position().toPoint()))
        close();
}

SnackBar::SnackBar(QWidget *host, const QString &text, const QColor &color, int durationMs)
    : QWidget(host), m_host(host), m_color(color), m_duration(durationMs)
{
    setObjectName(QStringLiteral("snackBar"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#snackBar { background: %1; border-radius: 4px; }").arg(css(color)));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("snackBarText"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label);
    for (auto *other : host->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly)) {
        if (other != this) {
            other->hide();
            other->deleteLater();
        }
    }
    host->installEventFilter(this);
    place();
    show();
    raise();
    // Passing this as context cancels the timer if the bar is deleted earlier, by its host or by a
    // newer bar.
    QTimer::singleShot(durationMs, this, [this] {
        hide();
        deleteLater();
    });
}

QString SnackBar::text() const
{
    return findChild<QLabel *>()->text();
}

// Keeps 8 pixels free at the sides and below, up to a width of 640. A host 400 wide gives width
// 384 at x = 8; one 1000 wide gives 640 at x = 180.
void SnackBar::place()
{
    const QRect area = m_host->rect();
    const int width = std::min(area.width() - 16, 640);
    // The wrapped label makes the height depend on the width; a result of zero or less falls back
    // to the size hint.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((area.width() - width) / 2, area.height() - height - 8, width, height);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// The nearest enclosing page wins. The walk uses QObject parents, so a context need not be a
// widget. A null context goes straight to the fallback, which may itself be null; the callers then
// show nothing.
QWidget *NoticesService::hostFor(QObject *context) const
{
    for (QObject *o = context; o; o = o->parent()) {
        if (auto *page = qobject_cast<Page *>(o))
            return page;
    }
    if (auto *w = qobject_cast<QWidget *>(context)) {
        // A context outside any page: the current page of its navigator, else its window.
        if (auto *nav = Navigator::of(w); nav && nav->top())
            return nav->top();
        return w->window();
    }
    return m_fallback;
}

void NoticesService::showSheet(QObject *context, const SheetRequest &request)
{
    if (QWidget *host = hostFor(context))
        new BottomSheet(host, request);
}

void NoticesService::showSnackBar(QObject *context, const QString &text, const QColor &color,
                                  std::optional<int> durationMs)
{
    if (QWidget *host = hostFor(context))
        new SnackBar(host, text, color, durationMs.value_or(SnackBar::defaultDurationMs));
}
