/*
 * Shows the pinned windows as chips that wrap over several lines, and provides a bar that holds
 * them along with an optional result bar. The list itself lives in PinnedWindows; AllOpenWindows
 * keeps no copy and builds its chips anew whenever noOfWindowsChanged arrives. A click on a
 * caption looks the form up by its key and navigates to it, while the cross asks PinnedWindows to
 * drop the key, and the panel then follows through the same signal. WindowListBarDown reads its
 * options once, in its constructor.
 */
#include "ui/navigation/window_dock.h"

#include "core/foundation/value.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/shell/form_navigation.h"
#include "core/shell/pinned_windows.h"
#include "core/shell/screen_state.h"
#include "ui/kit/form_message.h"
#include "ui/kit/header_background.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace {

int dockFontUnit()
{
    return qRound(DeviceDetails::defaultFontSize());
}

// A flat white button whose caption fades out where it is too long.
class DockChipCaption : public QPushButton {
public:
    explicit DockChipCaption(const QString &caption, QWidget *parent = nullptr) : QPushButton(parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(caption);
        TextStyle style;
        style.color = Qt::black;
        style.size = 0.9 * DeviceDetails::defaultFontSize();
        auto *text = new ShowText(caption, style, Qt::black, this);
        // Lets clicks through to the button; the text lies over it and would otherwise be the
        // widget under the pointer.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 4, 0);
        layout->addWidget(text);
        setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; }"
                                     " QPushButton:hover { background: #F0F0F0; }"));
    }
};

} // namespace

AllOpenWindows::AllOpenWindows(std::optional<bool> dockFlag, QWidget *parent)
    : QWidget(parent), m_dockFlag(dockFlag.value_or(false)), m_chips(new WrapLayout(this, 0, 4))
{
    setObjectName(QStringLiteral("allOpenWindows"));
    // The signal reports only later changes, so the first set of chips is built by the direct call
    // below. With this panel as receiver the connection ends when the panel is destroyed.
    connect(&ScreenState::changeNotifiers(), &ChangeNotifiers::noOfWindowsChanged, this, &AllOpenWindows::rebuild);
    rebuild();
}

QStringList AllOpenWindows::chipKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_chips->count(); ++i) {
        // The label shown when nothing is pinned carries no pinKey and is skipped, so the answer
        // is then an empty list.
        if (QWidget *w = m_chips->itemAt(i)->widget(); w && w->property("pinKey").isValid())
            keys << w->property("pinKey").toString();
    }
    return keys;
}

int AllOpenWindows::heightForWidth(int width) const
{
    return m_chips->heightForWidth(width);
}

void AllOpenWindows::rebuild()
{
    m_chips->clear();
    const auto &forms = PinnedWindows::all();
    if (forms.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No pinned windows"));
        none->setObjectName(QStringLiteral("noPinnedWindows"));
        TextStyle style = DeviceDetails::normalText();
        style.color = KitStyle::headerText();
        none->setStyleSheet(style.styleSheet());
        none->setMinimumHeight(qRound(2 * DeviceDetails::defaultFontSize()));
        m_chips->addWidget(none);
    } else {
        for (auto it = forms.begin(); it != forms.end(); ++it)
            m_chips->addWidget(chip(it.key()));
    }
    // The number of lines may have changed, so the surrounding layouts must ask for the height
    // again.
    updateGeometry();
}

QWidget *AllOpenWindows::chip(const QString &key)
{
    const int f = dockFontUnit();
    // The margin of 4 on either side is part of the chip's own box, so the wrap keeps it.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("windowChip_") + key);
    // chipKeys() recognises a chip by this property and reads the key back from it.
    holder->setProperty("pinKey", key);
    auto *outer = new QHBoxLayout(holder);
    outer->setContentsMargins(4, 0, 4, 0);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("windowChipBox"));
    // With the margins of the holder, each chip takes 208 of a line's width.
    box->setFixedWidth(200);
    box->setStyleSheet(QStringLiteral("#windowChipBox { background: white; border: 1px solid rgba(0,0,0,31); }"));
    outer->addWidget(box);

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    auto *open = new DockChipCaption(PinnedWindows::caption(key));
    open->setObjectName(QStringLiteral("openWindow_") + key);
    open->setMinimumHeight(2 * f);
    // The key is captured by value, because the parameter is a reference that need not be valid
    // any more at the time of a click.
    connect(open, &QPushButton::clicked, this, [this, key] { reopenWindow(key); });
    row->addWidget(open, 1);

    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeWindow_") + key);
    remove->setToolTip(QStringLiteral("Remove this window"));
    remove->setAutoRaise(true);
    remove->setFixedSize(f, f);
    // With f at 16 the button is 16 square and its icon 10, rounded from 9.6.
    remove->setIcon(MaterialIcon::icon(QStringLiteral("clear"), qRound(0.6 * f), Qt::black));
    remove->setIconSize(QSize(qRound(0.6 * f), qRound(0.6 * f)));
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, [this, key] { removeWindow(key); });
    row->addWidget(remove);
    row->addSpacing(8);
    return holder;
}

bool AllOpenWindows::reopenWindow(const QString &key)
{
    // Looked up at the time of the click, so the form opens as it is stored now and not as it was
    // when the chip was built. A key that is no longer pinned opens nothing and gives false.
    const std::optional<GlobalStates::PinnedForm> form = PinnedWindows::find(key);
    if (!form)
        return false;
    return GlobalStates::navigateToEntityForm(this, *form, Value(m_dockFlag));
}

// Returns before anything is removed. The queued call holds its own copy of the key, as the one
// passed in may belong to a chip that the rebuild replaces, and Qt drops the call if the panel is
// destroyed first.
void AllOpenWindows::removeWindow(const QString &key)
{
    // The removal tells every shown panel, this one included, to rebuild; this chip goes with it,
    // so the rebuild waits for the click that asked for it to return.
    QMetaObject::invokeMethod(
        this, [key] { PinnedWindows::remove(key); }, Qt::QueuedConnection);
}

WindowListBarDown::WindowListBarDown(Options options, QWidget *parent)
    : QFrame(parent), m_dockFlag(options.dockFlag.value_or(false))
{
    setObjectName(QStringLiteral("windowListBarDown"));
    const int f = dockFontUnit();
    setMaximumHeight(5 * f);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The two parts wrap onto a second line on narrow screens; the bar keeps its height and the
    // parts scroll within it.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("windowListBarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar's own paintEvent draws the background, so the layers on top of it have to let it
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #windowListBarParts { background: transparent; }"));
    auto *parts = new QWidget;
    parts->setObjectName(QStringLiteral("windowListBarParts"));
    auto *flow = new WrapLayout(parts);
    scroll->setWidget(parts);
    outer->addWidget(scroll);

    if (options.resultBar) {
        // A box 400 wide, narrower only on a window that has not that much room.
        const double room = DeviceDetails::metrics().deviceWidth > 0 ? DeviceDetails::metrics().deviceWidth : 400;
        // A device width of 320 is used as it is, 1200 is cut to 400 and 100 is raised to 160; a
        // width of 0 counts as 400.
        options.resultBar->setFixedWidth(std::clamp(int(room), 160, 400));
        flow->addWidget(options.resultBar);
    }

    auto *panelBox = new QFrame;
    panelBox->setObjectName(QStringLiteral("windowPanelBox"));
    panelBox->setStyleSheet(QStringLiteral("#windowPanelBox { border: none; border-left: 1px solid rgba(0,0,0,31); }"));
    auto *panelLayout = new QHBoxLayout(panelBox);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    m_windows = new AllOpenWindows(m_dockFlag);
    panelLayout->addWidget(m_windows);
    auto *message = new FormMessage(panelBox);
    flow->addWidget(message);
}

void WindowListBarDown::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Painted first; the base class then draws any frame over it.
    kit::paintDecoration(
        painter, rect(), shell::bgDecoration(KitStyle::headerBg(), shell::headerImageAsset, 1.0));
    QFrame::paintEvent(event);
}
