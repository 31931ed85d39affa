/*
 * Provides the top bar of a screen and the page that stacks it above a body. The bar shows either
 * its text title or a widget put in its place, and a back arrow that only emits backRequested.
 * Page::of lets a nested widget find the page it is on.
 */
#include "ui/kit/app_bar.h"

#include "core/shell/device_details.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

AppBar::AppBar(const QString &title, QColor background, QColor foreground, QWidget *parent)
    : QFrame(parent), m_background(background), m_title(new ElidingLabel(title, 1, this)), m_back(new QToolButton(this)),
      m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, foreground);
    pal.setColor(QPalette::ButtonText, foreground);
    setPalette(pal);
    // The height is four times the font size but at least 48: size 10 gives 48, size 14 gives 56.
    setFixedHeight(std::max(48, qRound(DeviceDetails::defaultFontSize() * 4)));

    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont f = m_title->font();
    f.setPixelSize(qRound(DeviceDetails::defaultFontSize() * 1.4));
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long title ends in "…" (the whole of it is the tooltip) and never holds a phone-wide
    // window wider than the screen.
    m_title->setMinimumWidth(0);

    m_back->setObjectName(QStringLiteral("appBarBack"));
    m_back->setAutoRaise(true);
    m_back->setIcon(MaterialIcon::icon(QStringLiteral("arrow_back"), 24, foreground));
    m_back->setIconSize(QSize(24, 24));
    m_back->setToolTip(tr("Back"));
    m_back->setVisible(false);
    connect(m_back, &QToolButton::clicked, this, &AppBar::backRequested);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 16, 0);
    layout->addWidget(m_back);
    layout->addSpacing(8);
    layout->addWidget(m_title, 1);
    layout->addLayout(m_actions);
}

QString AppBar::title() const
{
    return m_title->fullText();
}

void AppBar::setTitle(const QString &title)
{
    m_title->setFullText(title);
}

// Replaces the text title with a widget; null brings the text back. Removing the widget does not
// show the back arrow again, which takes another setBackVisible(true).
void AppBar::setTitleWidget(QWidget *title, bool bringsBackArrow)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (m_titleWidget) {
        // The old widget is hidden at once but deleted later, as one of its own event handlers may
        // still be running.
        m_titleWidget->hide();
        m_titleWidget->deleteLater();
    }
    m_titleWidget = title;
    m_titleBringsBack = title && bringsBackArrow;
    m_title->setVisible(!title);
    if (title) {
        if (m_titleBringsBack)
            m_back->setVisible(false);
        // The widget goes right after the hidden text title, which keeps it ahead of the actions.
        row->insertWidget(row->indexOf(m_title) + 1, title, 1);
        title->show();
    }
}

void AppBar::setBackVisible(bool visible)
{
    // A title that brings its own arrow wins over the request, so two arrows never show.
    m_back->setVisible(visible && !m_titleBringsBack);
}

void AppBar::addAction(QWidget *action)
{
    m_actions->addWidget(action);
}

// Either part may be null and is then left out; the body takes all the height the bar leaves.
Page::Page(AppBar *appBar, QWidget *body, QWidget *parent) : QWidget(parent), m_appBar(appBar), m_body(body)
{
    setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_appBar)
        layout->addWidget(m_appBar);
    if (m_body)
        layout->addWidget(m_body, 1);
}

// The search starts with the widget itself and returns the nearest page, or null when there is
// none.
Page *Page::of(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<Page *>(w))
            return page;
    }
    return nullptr;
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}
