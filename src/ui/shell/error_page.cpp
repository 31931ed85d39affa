#include "ui/shell/error_page.h"

#include "core/foundation/error_report.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

ErrorPage::ErrorPage(QString reportText, QWidget *parent)
    : QWidget(parent), m_reportText(std::move(reportText)), m_message(new QLabel)
{
    setObjectName(QStringLiteral("errorPage"));
    auto *states = new QWidget;
    m_states = new QStackedLayout(states);

    auto *waiting = new QWidget;
    auto *waitLayout = new QVBoxLayout(waiting);
    waitLayout->addStretch(1);
    waitLayout->addWidget(new CircularProgress(SettingsState::schemeColor(ColorSchemes::icon), 20), 0,
                          Qt::AlignHCenter);
    waitLayout->addStretch(1);
    m_states->addWidget(waiting);

    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = m_message->font();
    f.setPixelSize(14);
    m_message->setFont(f);
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFF5252));
    m_message->setPalette(pal);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *messageBox = new QWidget;
    auto *messageLayout = new QVBoxLayout(messageBox);
    messageLayout->setContentsMargins(24, 24, 24, 24);
    messageLayout->addStretch(1);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch(1);
    scroll->setWidget(messageBox);
    m_states->addWidget(scroll);

    auto *bar = new AppBar(QStringLiteral("Error"), SettingsState::schemeColor(ColorSchemes::headerBg),
                           SettingsState::schemeColor(ColorSchemes::headerText, Qt::white));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, states));

    // Written on the next turn of the event loop so the page shows before the disk is touched.
    QTimer::singleShot(0, this, &ErrorPage::writeLog);
}

QString ErrorPage::messageText() const
{
    return m_message->text();
}

void ErrorPage::writeLog()
{
    m_path = ErrorReport::writeLog(m_reportText);
    m_message->setText(ErrorReport::errorMessage(m_path));
    m_states->setCurrentIndex(1);
    m_done = true;
    Q_EMIT logWritten(m_path);
}
