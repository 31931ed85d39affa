/*
 * Swaps a content widget for a message box whenever the shared form message holds a text. The text
 * lives in the change notifiers: their signal drives follow(), which sets the text and the
 * visibility of both parts. The buttons never touch the box themselves.
 */
#include "ui/navigation/dock_form_message.h"

#include "core/foundation/string_extension.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/screen_state.h"
#include "ui/kit/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DockFormMessage::DockFormMessage(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content), m_messageBox(new QWidget), m_text(new QLabel)
{
    setObjectName(QStringLiteral("formMessage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content may be null; the box then appears and disappears alone.
    if (m_content)
        layout->addWidget(m_content);

    m_messageBox->setObjectName(QStringLiteral("formMessageBox"));
    auto *row = new QHBoxLayout(m_messageBox);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    m_text->setObjectName(QStringLiteral("formMessageText"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setWordWrap(true);
    TextStyle white = DeviceDetails::smallText();
    white.color = Qt::white;
    m_text->setStyleSheet(white.styleSheet());
    row->addWidget(m_text, 1);

    const QColor buttonText = Qt::white;
    const QColor buttonFill = QColor::fromRgba(0x33FFFFFF);
    auto *viewAll = KitStyle::filledButton(QStringLiteral("View all messages"), buttonFill, buttonText,
                                           QStringLiteral("viewAllMessages"));
    connect(viewAll, &QPushButton::clicked, this, [this] { GlobalStates::navigateToSessionLog(this); });
    auto *hide = KitStyle::filledButton(QStringLiteral("Hide messages"), buttonFill, buttonText,
                                        QStringLiteral("hideMessages"));
    // Clears the shared message instead of hiding this box. The change signal then reaches
    // follow(), here and in other listeners.
    connect(hide, &QPushButton::clicked, this, [] { ScreenState::changeNotifiers().setFormMessage(QString()); });
    row->addWidget(viewAll);
    row->addWidget(hide);
    layout->addWidget(m_messageBox);

    ChangeNotifiers &notifiers = ScreenState::changeNotifiers();
    connect(&notifiers, &ChangeNotifiers::formMessageChanged, this, &DockFormMessage::follow);
    // A message set before this widget was made sends no further signal, so the current one is
    // read once here.
    follow(notifiers.formMessage());
}

bool DockFormMessage::isShowingMessage() const
{
    // Asks for the box's own flag, so the answer holds even while the dock around it is not on
    // screen.
    return !m_messageBox->isHidden();
}

void DockFormMessage::follow(const QString &message)
{
    const bool pending = StringExtension::isNotNull(message);
    m_text->setText(pending ? message : QString());
    // Shown and hidden by hand: a swap left to the layout shows the new part only on a later pass.
    m_messageBox->setVisible(pending);
    if (m_content)
        m_content->setVisible(!pending);
}
