/*
 * Builds the views that stand in for content that is loading, failed or refused. Nearly all the
 * work happens in constructors, which combine a label, spinner, card or page and let a layout take
 * ownership of the parts. Colours come either from the settings' scheme or from a randomly picked
 * index. ShowText is the exception, as it measures and paints its own line. The PlainStatus
 * namespace repeats some class names for unstyled variants, so the namespace decides which one a
 * caller gets.
 */
#include "ui/kit/status_views.h"

#include "core/session/settings_state.h"
#include "core/shell/common_utils_colors.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/color_opacity.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

// Sets the font directly on the label, starting from the one it already has. A style without a
// colour leaves the label's text colour alone.
void applyStyle(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font(label->font()));
    if (style.color)
        KitStyle::setTextColor(label, *style.color);
}

// A call that names no fallback passes black; the loading page asks for white for its header text.
QColor scheme(const QString &key, QColor fallback = Qt::black)
{
    return SettingsState::schemeColor(key, fallback);
}

QWidget *centred(QWidget *child)
{
    // The box starts without a parent, so the caller has to place it somewhere that takes it over.
    // Equal stretches above and below keep the child in the middle.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

// Makes the child cover the whole owner and belong to it. A widget holds only one layout, so call
// this once for an owner that has none yet.
QVBoxLayout *fill(QWidget *owner, QWidget *child)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return layout;
}

} // namespace

StatusText::StatusText(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("statusText"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    applyStyle(this, DeviceDetails::headerTextWhite());
}

ShowUnKnownStatus::ShowUnKnownStatus(QWidget *parent) : StatusText(QStringLiteral("Unknown Status"), parent) {}

// Shared with PlainStatus::ShowErrorStatus, so both sets show the same words.
QString ShowErrorStatus::defaultMessage()
{
    return QStringLiteral("An Error Occurred. Have you logged into the instance?. If yes, retry the action");
}

ShowErrorStatus::ShowErrorStatus(std::optional<QString> message, QWidget *parent)
    : StatusText(message.value_or(defaultMessage()), parent)
{
}

ShowAccessDeniedStatus::ShowAccessDeniedStatus(QWidget *parent)
    : StatusText(QStringLiteral("Access Denied: You don't have access to the requested entity. Contact your admin "
                                "for access."),
                 parent)
{
}

ShowLargeMessage::ShowLargeMessage(std::optional<QString> message, QWidget *parent) : QWidget(parent)
{
    // A missing message gives an empty label here, not the default error text.
    auto *label = new StatusText(message.value_or(QString()), this);
    // Replaces the name "statusText" that the StatusText constructor has just set.
    label->setObjectName(QStringLiteral("largeMessage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->addWidget(label);
}

ShowText::ShowText(QString text, std::optional<TextStyle> style, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_text(std::move(text))
{
    setObjectName(QStringLiteral("showText"));
    if (style) {
        // A given style wins outright: the color argument is then ignored, even if the style has
        // no colour of its own.
        m_style = *style;
    } else {
        m_style.color = color.value_or(QColor::fromRgba(0x42000000)); // black at 26 %
        m_style.size = DeviceDetails::defaultFontSize();
    }
    // The style's font becomes the widget's own, so sizeHint and paintEvent measure the text with
    // the same metrics.
    setFont(m_style.font(font()));
    // The height stays at the hint, one line of text, while a layout may make the widget narrower
    // than its text, which is when the fade appears.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ShowText::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text), fm.height()};
}

void ShowText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A style without a colour falls back to the palette's text colour.
    const QColor color = m_style.color.value_or(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(m_text) <= width()) {
        p.setPen(color);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, m_text);
        return;
    }
    // Fade the last part of an overflowing line instead of cutting it hard.
    QLinearGradient fade(QPointF(width() * 0.7, 0), QPointF(width(), 0));
    // At a width of 200 the text is solid up to 140 and then fades, reaching nothing at 200. Both
    // stops use the same colour and differ only in opacity, so the hue does not shift on the way.
    fade.setColorAt(0, color);
    fade.setColorAt(1, withOpacity(color, 0));
    p.setPen(QPen(QBrush(fade), 1));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

ShowCircularProgressIndicator::ShowCircularProgressIndicator(std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("showCircularProgressIndicator"));
    // Only a missing message leads to the card; an empty string still builds the label and the
    // spinner below it.
    if (!message) {
        auto *spinner = new CircularProgress(withOpacity(scheme(QStringLiteral("headerBg")), 0.6), 20, Qt::white);
        fill(this, new FullPageCard({.topChild = spinner, .color = scheme(QStringLiteral("icon"))}));
        return;
    }
    auto *label = new QLabel(*message);
    label->setObjectName(QStringLiteral("progressMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    // The stretches at both ends keep the text and spinner together in the middle of the view.
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addSpacing(32);
    layout->addWidget(new CircularProgress(scheme(QStringLiteral("icon")), 20), 0, Qt::AlignHCenter);
    layout->addSpacing(32);
    layout->addStretch(1);
}

ShowCircularProgressIndicatorWithScaffold::ShowCircularProgressIndicatorWithScaffold(std::optional<QString> title,
                                                                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("showCircularProgressIndicatorWithScaffold"));
    // Picks an index from 0 to 19. The same number yields the colour and goes to the card as
    // colorIndex, so the two must stay in step. Each new view draws again and may change colour.
    const int n = QRandomGenerator::global()->bounded(20);
    const QColor color = shell::getBackGroundColor(n);
    auto *spinner = new CircularProgress(withOpacity(color, 0.6), 8 * DeviceDetails::fontUnitSize(), Qt::white);
    auto *card = new FullPageCard({.message = QStringLiteral("Analyzing history and preparing new data sets..."),
                                   .topChild = spinner,
                                   .color = color,
                                   .colorIndex = n});
    fill(this, new Page(new AppBar(title.value_or(QString()), color, Qt::white), card));
}

ShowCircularProgressIndicatorFullPageCard::ShowCircularProgressIndicatorFullPageCard(std::optional<QString> message,
                                                                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("showCircularProgressIndicatorFullPageCard"));
    const int n = QRandomGenerator::global()->bounded(20);
    const QColor color = shell::getBackGroundColor(n);
    auto *spinner = new CircularProgress(withOpacity(color, 0.6), 20, Qt::white);
    // The message is passed on still optional, so the card itself deals with a missing one.
    fill(this, new FullPageCard({.message = message, .topChild = spinner, .color = color, .colorIndex = n}));
}

CircularProgressIndicatorWithScaffold::CircularProgressIndicatorWithScaffold(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("circularProgressIndicatorWithScaffold"));
    auto *bar = new AppBar(QStringLiteral("Loading..."), scheme(QStringLiteral("headerBg")),
                           scheme(QStringLiteral("headerText"), Qt::white));
    // The page takes the bar and the box around the spinner, and fill makes the page cover this
    // widget.
    fill(this, new Page(bar, centred(new CircularProgress(scheme(QStringLiteral("icon")), 20))));
}

namespace PlainStatus {

ShowUnKnownStatus::ShowUnKnownStatus(QWidget *parent) : QLabel(QStringLiteral("Unknown Status"), parent)
{
    setAlignment(Qt::AlignCenter);
}

// The leading :: is needed: inside this class the bare name means the plain variant itself, which
// has no defaultMessage.
ShowErrorStatus::ShowErrorStatus(QWidget *parent) : QLabel(::ShowErrorStatus::defaultMessage(), parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
}

ShowCircularProgressIndicator::ShowCircularProgressIndicator(std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    // The spinner is there either way; a message only adds a label and a gap of 32 above it.
    if (message) {
        auto *label = new QLabel(*message);
        label->setObjectName(QStringLiteral("progressMessage"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        layout->addSpacing(32);
    }
    layout->addWidget(new CircularProgress(scheme(QStringLiteral("headerBg")), 20), 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace PlainStatus
