/*
 * Shows message tiles whose texts are computed in the background, and opens forms from their
 * menus. MessageForModule makes one GenericMessage for each message box of its group; the tile
 * builds its widgets, then starts a refresh. refresh() detaches the coroutine load(), which hands
 * its result to showResult() unless the tile is gone or a newer refresh has begun. The kept result
 * later feeds "View Data", while "Edit" works from the message box itself; both go through
 * openMessageForm().
 */
#include "ui/dashboard/message_tiles.h"

#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_form_plan.h"
#include "core/shell/device_details.h"
#include "core/shell/navigation_helpers.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *messageTileButton(const QString &icon, const QString &key, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIcon(MaterialIcon::icon(icon, 18, QColor(0x60, 0x7D, 0x8B)));
    return button;
}

// Opens a form of the tile's own row or of its records; without a definition given, the menu
// path's own. Records given are shown as they are, never read again.
QCoro::Task<> openMessageForm(QPointer<QObject> context, std::shared_ptr<MenuPath> menuPath, QString pathUrl,
                       std::shared_ptr<Value> data, std::shared_ptr<EntityDefinition> definition, bool recordsGiven)
{
    // A caller without a menu path gets the message box's own, which costs an asynchronous lookup;
    // with a path given, the coroutine goes on without waiting.
    if (!menuPath) {
        auto lookUp = metadata::getMessageBoxMenuPath();
        menuPath = co_await std::move(lookUp);
    }
    if (!definition && menuPath)
        definition = menuPath->entityDefinition;
    // The tile may have been destroyed during the lookup, so the context is tested after it and
    // not before. A path or definition that is still missing ends the request without opening
    // anything.
    if (!context || !menuPath || !definition)
        co_return;
    NavigateFormLink link;
    link.pathUrl = pathUrl;
    link.entityDefinition = std::move(definition);
    link.context = context;
    link.data = std::move(data);
    link.menuPath = menuPath;
    link.formViewMode = FormViewMode::update;
    if (recordsGiven)
        link.loadFromLocalDb = false;
    (void)link.navigate();
}

} // namespace

GenericMessage::GenericMessage(MessageBox box, HideAction hide, std::shared_ptr<AppInstance> instance, QWidget *parent)
    : QFrame(parent), m_box(std::move(box)), m_hide(std::move(hide)), m_instance(std::move(instance))
{
    setObjectName(QStringLiteral("genericMessage_") + m_box.messageCode.value_or(QString()));
    setFixedSize(MessageTiles::tileWidth(m_box), MessageTiles::tileHeight(m_box));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the class, so the white ground and the border stay off the labels and
    // buttons inside the tile.
    setStyleSheet(QStringLiteral("GenericMessage { background: white; border: 1px solid rgba(96,125,139,120);"
                                 " border-radius: 6px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 4, 8);
    auto *heading = new QHBoxLayout;
    auto *name = new QLabel(m_box.messageName.value_or(QString()));
    name->setObjectName(QStringLiteral("messageName"));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    // width() is already the tile's final width here, because setFixedSize() ran above. The cap
    // leaves room for the two buttons: a tile 200 wide gives the name at most 120.
    name->setMaximumWidth(int(0.6 * width()));
    name->setStyleSheet(DeviceDetails::normalText().styleSheet() + QStringLiteral(" font-weight: 600;"));
    heading->addWidget(name, 1);
    auto *refreshButton = messageTileButton(QStringLiteral("refresh"), QStringLiteral("messageRefresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &GenericMessage::refresh);
    heading->addWidget(refreshButton);
#ifdef Q_OS_DARWIN
    auto *menuButton = messageTileButton(QStringLiteral("more_horiz"), QStringLiteral("messageMenu"), QStringLiteral("Actions"));
#else
    auto *menuButton = messageTileButton(QStringLiteral("more_vert"), QStringLiteral("messageMenu"), QStringLiteral("Actions"));
#endif
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    menu->addAction(MaterialIcon::icon(QStringLiteral("remove_circle_outline"), 18, QColor(0xFF, 0x52, 0x52)),
                    QStringLiteral("Hide"), this, &GenericMessage::hideMessage);
    menu->addAction(MaterialIcon::icon(QStringLiteral("edit"), 18, QColor(0xFF, 0x98, 0x00)),
                    QStringLiteral("Edit"), this, &GenericMessage::edit);
    menu->addAction(MaterialIcon::icon(QStringLiteral("receipt"), 18, QColor(0x03, 0xA9, 0xF4)),
                    QStringLiteral("View Data"), this, &GenericMessage::viewData);
    menuButton->setMenu(menu);
    heading->addWidget(menuButton);
    column->addLayout(heading);

    m_label = new QLabel(m_box.messageLabel.value_or(QString()));
    m_label->setObjectName(QStringLiteral("messageLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(DeviceDetails::smallTextItalic().styleSheet());
    column->addStretch(1);
    column->addWidget(m_label);
    column->addSpacing(8);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // The header style in the card's dark ink: the tile is white whatever the colour scheme.
    m_text->setStyleSheet(DeviceDetails::headerText().styleSheet() + QStringLiteral(" color: #0D3B53;"));
    column->addWidget(m_text);
    m_progress = new QLabel(QStringLiteral("Loading..."));
    m_progress->setObjectName(QStringLiteral("messageLoading"));
    column->addWidget(m_progress, 0, Qt::AlignCenter);
    column->addStretch(1);
    // Comes last, as refresh() switches the visibility of m_progress and m_text, which must exist
    // by then.
    refresh();
}

QString GenericMessage::shownText() const
{
    return m_text->text();
}

// Each call takes the next generation number and gives it to its own load. If the user refreshes
// twice, the first load carries 1 and the second 2; whichever finishes first, the result of 1 is
// dropped because m_generation is 2 by then. The old m_result stays in place until the new one
// arrives.
void GenericMessage::refresh()
{
    m_loading = true;
    m_progress->setVisible(true);
    m_text->setVisible(false);
    task::detach(load(this, m_box, m_instance, ++m_generation));
}

// Static and given its arguments by value: the coroutine's frame then owns the box and the
// instance, and can outlive the tile. The tile itself is reached through the QPointer, and only
// after the wait.
QCoro::Task<> GenericMessage::load(QPointer<GenericMessage> self, MessageBox box, std::shared_ptr<AppInstance> instance,
                                   int generation)
{
    auto compute = MessageTiles::computeText(std::move(box), std::move(instance));
    MessageTileText result = co_await std::move(compute);
    // A newer refresh (or the tile's end) makes this result stale.
    if (self && generation == self->m_generation)
        self->showResult(std::move(result)); // the records are kept, not copied
}

void GenericMessage::showResult(MessageTileText result)
{
    m_result = std::move(result);
    m_loading = false;
    m_progress->setVisible(false);
    m_text->setVisible(true);
    // A missing text marks a failed computation: the label gives way, and the failure message is
    // shown in a muted ink in place of the headline style.
    if (!m_result.text) {
        m_label->setVisible(false);
        m_text->setText(MessageTiles::kFailed);
        m_text->setStyleSheet(DeviceDetails::normalText().styleSheet() + QStringLiteral(" color: rgba(0,0,0,115);"));
    } else {
        m_text->setText(MessageTiles::shownText(m_result.text));
    }
    Q_EMIT textShown();
}

void GenericMessage::hideMessage()
{
    if (!m_hide)
        return;
    if (const std::optional<QString> failure = m_hide(m_box)) {
        // The tile stays, and the user is told why.
        GlobalStates::showBottomSheet(this, *failure);
        return;
    }
    // The tile only reports that it was hidden; taking it out of the view is left to the receiver.
    // A box without an id reports 0.
    Q_EMIT hidden(m_box.id.value_or(0));
}

// Hands over the tile's whole row as the form's data. With neither path nor definition given,
// openMessageForm() looks up the menu path and takes the definition from it.
void GenericMessage::edit()
{
    task::detach(openMessageForm(this, nullptr, QStringLiteral("message_box"), std::make_shared<Value>(m_box.toMapFromEntity()),
                                 nullptr, false));
}

// Works on the last finished result, so it does nothing before the first one arrives or when that
// result names no data entity. During a refresh it still opens the records of the previous result.
void GenericMessage::viewData()
{
    const auto &menuPath = m_result.dataMenuPath;
    if (!menuPath || !menuPath->entityDefinition)
        return;
    // The records belong to the data entity, so its own address opens them. Its menu path was
    // read without its form fields: the records open with the entity's stored ones.
    task::detach(openMessageForm(this, menuPath, menuPath->pathUrl.value_or(QString()),
                                 std::make_shared<Value>(MessageTiles::viewDataRows(m_result.records)),
                                 SearchFormPlan::definitionWithStoredFields(*menuPath), true));
}

MessageForModule::MessageForModule(std::shared_ptr<AppInstance> instance, std::optional<ModuleGroupType> groupType,
                                   double width, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("messageForModule"));
    // An upper limit, not a fixed width: a width of 500 allows 500, while one of 150 still allows
    // 220.
    setMaximumWidth(qMax(220, int(width)));
    auto *wrap = new WrapLayout(this, 8, 8);
    for (MessageBox &box : MessageTiles::messagesForModule(instance, groupType)) {
        auto *tile = new GenericMessage(std::move(box), &MessageTiles::hideMessage, instance);
        // The signal is emitted from inside the tile's own hideMessage(), so the tile is hidden at
        // once but deleted only after that call has returned.
        connect(tile, &GenericMessage::hidden, this, [tile] {
            tile->setVisible(false);
            tile->deleteLater();
        });
        wrap->addWidget(tile);
    }
}

