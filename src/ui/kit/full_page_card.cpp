#include "ui/kit/full_page_card.h"

#include "core/foundation/string_extension.h"
#include "core/session/settings_state.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/color_opacity.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

QColor chooseColor(const FullPageCardOptions &options)
{
    if (options.color)
        return *options.color;
    const int index = options.colorIndex ? *options.colorIndex : QRandomGenerator::global()->bounded(8);
    return shell::getBackGroundColor(index);
}

} // namespace

FullPageCard::FullPageCard(FullPageCardOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_cardColor(chooseColor(m_options)),
      m_withoutBackground(m_options.withoutBackground)
{
    setObjectName(QStringLiteral("fullPageCard"));
    const auto &m = DeviceDetails::metrics();
    const double height = m.deviceHeight > 0 ? m.deviceHeight : 800;
    const double width = m.deviceWidth > 0 ? m.deviceWidth : 1280;
    const QColor content = m_withoutBackground ? m_cardColor : QColor(Qt::white);

    auto *card = new QFrame(this);
    m_box = card;
    card->setObjectName(QStringLiteral("fullPageCardBox"));
    card->setFixedWidth(boxWidth(width));
    // The box follows the window (see resizeEvent), so the card asks no width of its page: a card
    // built on a wide window and kept on a page below the top one must not hold the window wide
    // once it narrows to a phone's width.
    setMinimumWidth(kNarrowest);
    card->setStyleSheet(QStringLiteral("#fullPageCardBox { background: %1; border: 1px solid rgba(0,0,0,31);"
                                       " border-radius: 12px; }")
                            .arg(m_withoutBackground ? QStringLiteral("transparent")
                                                     : m_cardColor.name(QColor::HexArgb)));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 24, 16, 24);
    cardLayout->addStretch(1);
    cardLayout->addWidget(topWidget(content), 0, Qt::AlignHCenter);
    cardLayout->addSpacing(m_withoutBackground ? qRound(DeviceDetails::defaultFontSize()) : 32);
    // Without an alignment the message takes the card's width and the height its wrapped lines
    // need; an aligned label got one line's height and lost the others top and bottom.
    cardLayout->addWidget(getMessageWidget(content));
    cardLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_withoutBackground) {
        layout->addSpacing(qRound(0.014 * height));
        card->setMinimumHeight(qRound(0.5 * height));
        layout->addWidget(card, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        setMinimumHeight(qRound(0.7 * height * 0.5));
    } else {
        layout->addSpacing(qRound(0.1 * height));
        layout->addWidget(card, 1, Qt::AlignHCenter);
        layout->addSpacing(qRound(0.2 * height));
    }
}

int FullPageCard::boxWidth(double windowWidth)
{
    // 40 % of the window; on a phone that leaves too little room for a message, so never narrower
    // than 320 (or the window less a margin).
    return std::max(0, qRound(std::max(0.4 * windowWidth, std::min(320.0, windowWidth - 32))));
}

void FullPageCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window may have changed its width since the card was made; the box never overflows
    // the card either.
    const double window = DeviceDetails::metrics().deviceWidth;
    m_box->setFixedWidth(std::min(boxWidth(window > 0 ? window : 1280), width()));
}

QWidget *FullPageCard::topWidget(const QColor &color)
{
    if (m_options.topChild) {
        QWidget *child = m_options.topChild;
        m_options.topChild = nullptr; // owned by the layout from here on
        return child;
    }
    if (!m_options.icon)
        return new CircularProgress(color, 20);
    auto *icon = MaterialIcon::label(*m_options.icon, qRound(4 * DeviceDetails::defaultFontSize()), color);
    icon->setObjectName(QStringLiteral("fullPageCardIcon"));
    return icon;
}

QWidget *FullPageCard::getMessageWidget(const QColor &color)
{
    if (!m_options.message) {
        auto *empty = new QWidget;
        empty->setFixedWidth(0);
        return empty;
    }
    auto *label = new QLabel(*m_options.message);
    label->setObjectName(QStringLiteral("fullPageCardMessage"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(qRound(1.5 * DeviceDetails::defaultFontSize()));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    label->setFont(f);
    KitStyle::setTextColor(label, color);
    return label;
}

void FullPageCard::paintEvent(QPaintEvent *)
{
    if (m_withoutBackground)
        return;
    QPainter p(this);
    p.fillRect(rect(), withOpacity(m_cardColor, 0.6));
}

FullPageCardWithScaffold::FullPageCardWithScaffold(std::optional<QString> title, FullPageCardOptions options,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fullPageCardWithScaffold"));
    options.colorIndex.reset();
    const QString shown = title && StringExtension::isNotNull(*title) ? *title : QStringLiteral("ZanDoro Pontum");
    m_appBar = new AppBar(shown, SettingsState::schemeColor(QStringLiteral("headerBg"), QColor::fromRgba(0xFF312D2A)),
                          SettingsState::schemeColor(QStringLiteral("headerText"), Qt::white));
    m_appBar->setFixedHeight(qRound(5 * DeviceDetails::defaultFontSize()));
    m_card = new FullPageCard(std::move(options));
    auto *page = new Page(m_appBar, m_card, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QString FullPageCardWithScaffold::shownTitle() const
{
    return m_appBar->title();
}
