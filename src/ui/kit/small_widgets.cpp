/*
 * Builds the small labels, the badge and the title bars of the screens. Most of it is laid out
 * once in a constructor, from the font size and the device width. The screen title does more: its
 * buttons act through a shared set of callbacks, which ScreenTitle::setActions has to install
 * before a click can do anything. Back, dashboard and restart each run as a coroutine that first
 * asks whether unsaved changes may go, then checks that the title still exists, and only then
 * calls its callback.
 */
#include "ui/kit/small_widgets.h"

#include "core/foundation/service_slot.h"
#include "core/foundation/task.h"
#include "core/session/session_state.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/leaving_while_writing.h"
#include "core/shell/shell_services.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QGridLayout>
#include <QPointer>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

double smallWidgetDeviceWidth()
{
    const double w = DeviceDetails::metrics().deviceWidth;
    // A width of 0 or less is replaced by 1280, which is above 600 and so selects the wide form in
    // both places that ask.
    return w > 0 ? w : 1280;
}

// One set of callbacks for all titles. They are looked up at the moment of use, so a title built
// earlier also follows a set installed later.
ServiceSlot<ScreenTitleActions> g_titleActions("title bar actions");

const ScreenTitleActions &titleActions()
{
    return g_titleActions.get();
}

// The button has no parent yet: the caller hands it to a layout or a QWidgetAction, which takes it
// over.
QToolButton *titleButton(const QString &icon, const QString &tooltip, const QString &objectName, const QColor &color)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    const int size = qRound(1.4 * DeviceDetails::defaultFontSize());
    button->setIcon(MaterialIcon::icon(icon, size, color));
    button->setIconSize(QSize(size, size));
    return button;
}

} // namespace

ZanText::ZanText(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setStyleSheet(DeviceDetails::normalText().styleSheet());
}

ZanSmallText::ZanSmallText(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setStyleSheet(DeviceDetails::smallText().styleSheet());
}

ZanIcon::ZanIcon(const QString &icon, const QColor &color, QWidget *parent) : QLabel(parent)
{
    setPixmap(MaterialIcon::pixmap(icon, qRound(DeviceDetails::defaultFontSize()), color));
    setContentsMargins(4, 0, 4, 0);
}

SimpleBadge::SimpleBadge(QWidget *child, const QColor &color, QWidget *badgeContent, QWidget *parent)
    : QWidget(parent), m_child(child)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, 0, Qt::AlignCenter);
    // The badge is a child but stays out of the grid, so it adds nothing to the size hint and can
    // overlap the view; resizeEvent places it.
    m_badge = new QFrame(this);
    m_badge->setObjectName(QStringLiteral("simpleBadge"));
    // The selector by object name keeps the background off the widgets inside the badge.
    m_badge->setStyleSheet(QStringLiteral("#simpleBadge { background: %1; border-radius: 12px; }").arg(KitStyle::rgba(color)));
    auto *inner = new QHBoxLayout(m_badge);
    inner->setContentsMargins(6, 1, 6, 1);
    inner->addWidget(badgeContent);
    m_badge->raise();
}

void SimpleBadge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sized to its contents first, because the position depends on the badge's width: in a view
    // 200 wide, a badge of 30 starts at 200 - 12 - 30 = 158.
    m_badge->adjustSize();
    m_badge->move(width() - 12 - m_badge->width(), 8);
}

ZanMenuButtonContainer::ZanMenuButtonContainer(QWidget *element, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zanMenuButtonContainer"));
    const double unit = DeviceDetails::defaultFontSize();
    const bool wide = smallWidgetDeviceWidth() > 600;
    // With a font unit of 16, a wide window gives side 160 and inner and outer 8: the widget is
    // 176 square, its margins are 16, and 144 remain for the element. A narrow one gives side 128
    // and no outer gap, so 112 remain.
    const int side = qRound((wide ? 10 : 8) * unit);
    const int inner = qRound(unit / 2);
    const int outer = wide ? inner : 0;
    setFixedSize(side + 2 * outer, side + 2 * outer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(outer + inner, outer + inner, outer + inner, outer + inner);
    layout->addWidget(element);
}

ScreenAppBar::ScreenAppBar(const QString &title, const QList<QWidget *> &actions, bool hideAppBar, QWidget *parent)
    : QFrame(parent), m_hidden(hideAppBar)
{
    setObjectName(QStringLiteral("screenAppBar"));
    if (m_hidden) {
        setFixedSize(0, 0);
        // The bar owns the action widgets it is given. Here no layout takes them over, so they are
        // deleted at once, and a caller must not use its pointers to them after building a hidden
        // bar.
        for (QWidget *a : actions)
            delete a;
        return;
    }
    setStyleSheet(QStringLiteral("#screenAppBar { background: %1; }").arg(KitStyle::rgba(KitStyle::headerBg())));
    setFixedHeight(qRound(4 * DeviceDetails::defaultFontSize()));
    auto *layout = new QHBoxLayout(this);
    TextStyle style = DeviceDetails::headerText();
    style.color = KitStyle::headerText();
    // The title alone has a stretch factor, so it takes the spare width and pushes the actions to
    // the right end.
    layout->addWidget(KitStyle::styledLabel(title, style, QStringLiteral("screenAppBarTitle")), 1);
    for (QWidget *a : actions)
        layout->addWidget(a);
}

QSize ScreenAppBar::sizeHint() const
{
    return m_hidden ? QSize(0, 0) : QSize(QFrame::sizeHint().width(), qRound(4 * DeviceDetails::defaultFontSize()));
}

ScreenTitleActions ScreenTitle::setActions(ScreenTitleActions actions)
{
    return g_titleActions.set(std::move(actions));
}

ScreenTitle::ScreenTitle(const QString &title, std::shared_ptr<AppInstance> instance, QWidget *parent)
    : QWidget(parent), m_instance(instance ? std::move(instance) : SessionState::defaultLocalInstance())
{
    setObjectName(QStringLiteral("screenTitle"));
    const double width = smallWidgetDeviceWidth();
    // The limits themselves fall to the narrower form: 600 gives menuRow and 320 gives menuWrap.
    // The choice is made once, from the device width and not this widget's own, so a later resize
    // does not change the form.
    m_form = width > 600 ? Form::buttons : width > 320 ? Form::menuRow : Form::menuWrap;
    const QColor iconColor = KitStyle::headerText();
    auto *back = titleButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), QStringLiteral("titleBack"), iconColor);
    // The slot cannot wait for the coroutine, so the task is detached and runs on by itself.
    connect(back, &QToolButton::clicked, this, [this] { task::detach(goBack()); });
    TextStyle style = DeviceDetails::headerText();
    style.color = iconColor;
    auto *label = KitStyle::styledLabel(title, style, QStringLiteral("titleText"));

    if (m_form == Form::buttons) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *dashboard = titleButton(QStringLiteral("dashboard"), QStringLiteral("Current Dashboard"),
                                      QStringLiteral("titleCurrentDashboard"), iconColor);
        auto *restartButton = titleButton(QStringLiteral("restart_alt"), QStringLiteral("Restart"),
                                          QStringLiteral("titleRestart"), iconColor);
        auto *all = titleButton(QStringLiteral("dashboard_customize"), QStringLiteral("All Dashboards"),
                                QStringLiteral("titleAllDashboards"), iconColor);
        connect(dashboard, &QToolButton::clicked, this, [this] { task::detach(currentDashboard()); });
        connect(restartButton, &QToolButton::clicked, this, [this] { task::detach(restart()); });
        connect(all, &QToolButton::clicked, this, [this] { allDashboards(); });
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        for (QWidget *w : {static_cast<QWidget *>(back), static_cast<QWidget *>(dashboard),
                           static_cast<QWidget *>(restartButton), static_cast<QWidget *>(all)})
            layout->addWidget(w);
        layout->addWidget(label, 1);
        return;
    }
    auto *menuButton = titleButton(QStringLiteral("more_vert"), QStringLiteral("Menu"), QStringLiteral("titleMenu"), iconColor);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    // Each menu item is a real button inside a QWidgetAction. It shows only its icon, so the
    // tooltip is what names it.
    const auto entry = [&](const QString &icon, const QString &tooltip, const QString &key, std::function<void()> run) {
        auto *action = new QWidgetAction(menu);
        auto *button = titleButton(icon, tooltip, key, KitStyle::headerBg());
        button->setFixedHeight(48);
        // The embedded button takes the click itself, so the menu has to be closed by hand, before
        // the action can open a dialog. run is captured by value because the click comes long
        // after this helper has returned.
        connect(button, &QToolButton::clicked, menu, [menu, run] {
            menu->close();
            run();
        });
        action->setDefaultWidget(button);
        menu->addAction(action);
    };
    entry(QStringLiteral("dashboard"), QStringLiteral("Dashboard"), QStringLiteral("titleMenuDashboard"),
          [this] { task::detach(currentDashboard()); });
    entry(QStringLiteral("restart_alt"), QStringLiteral("Restart"), QStringLiteral("titleMenuRestart"),
          [this] { task::detach(restart()); });
    entry(QStringLiteral("dashboard_customize"), QStringLiteral("All Dashboards"),
          QStringLiteral("titleMenuAllDashboards"), [this] { allDashboards(); });
    menuButton->setMenu(menu);
    // The title gets three tenths of the device width: 150 pixels of 500.
    label->setMaximumWidth(qRound(0.3 * width));
    // Measured in the title's own font: the label takes its style sheet's larger, bold font only
    // once shown, and a text shortened for the plain one was cut off mid-word, without its dots.
    label->setText(QFontMetrics(style.font(label->font())).elidedText(title, Qt::ElideRight, qRound(0.3 * width)));
    // The label may hold a shortened text, so the tooltip carries the full title.
    label->setToolTip(title);
    if (m_form == Form::menuRow) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(back);
        layout->addWidget(menuButton);
        layout->addWidget(label, 1);
    } else {
        // On the narrowest windows the three may break onto several lines.
        auto *layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(back, 0, 0);
        layout->addWidget(menuButton, 0, 1);
        // The title goes on a second row, across the columns of both buttons.
        layout->addWidget(label, 1, 0, 1, 2);
    }
}

namespace {

// Decides whether leaving may go ahead, and stops at the first check that settles it: a running
// write refuses, nothing unsaved agrees, and otherwise the user is asked.
QCoro::Task<bool> mayDiscardOn(QObject *context, bool onlyThisPage)
{
    // While a long write runs (a save of thousands of lines under its spinner), leaving would undo
    // it: nothing is unsaved yet, nothing is saved yet. The user is told to wait, never asked.
    if (const std::optional<QString> refusal = LeavingWhileWriting::refusal()) {
        auto telling = DialogServices::dialogs().showDialogMessage(context, *refusal, QStringLiteral("Please wait"));
        co_await std::move(telling);
        co_return false;
    }
    // Without an installed callback nothing counts as unsaved, and leaving is allowed without a
    // question.
    if (!titleActions().hasUnsavedChanges || !titleActions().hasUnsavedChanges(context, onlyThisPage))
        co_return true;
    const UserAction answer = co_await DialogServices::dialogs().confirmAction(
        context, QStringLiteral("Confirm Action"),
        QStringLiteral("Do you really want to leave this form? Its unsaved changes will be lost."));
    // Only Yes lets the changes go; any other answer keeps the user on the form.
    co_return answer == UserAction::Yes;
}

} // namespace

QCoro::Task<bool> ScreenTitle::mayDiscard(bool onlyThisPage)
{
    return mayDiscardOn(this, onlyThisPage);
}

// Static, so code that has no ScreenTitle at hand can ask too; it passes its own object as the
// context.
QCoro::Task<bool> ScreenTitle::mayDiscardAll(QObject *context)
{
    return mayDiscardOn(context, false);
}

QCoro::Task<> ScreenTitle::goBack()
{
    // The title may be destroyed while the question is open. The pointer then turns null, and
    // after the wait it must be tested before `this` or a member is used.
    QPointer<ScreenTitle> self(this);
    // Only the forms on this page count, since going back leaves the others open.
    const bool go = co_await mayDiscard(true);
    if (!go || !self)
        co_return;
    if (titleActions().back)
        titleActions().back(this);
}

QCoro::Task<> ScreenTitle::currentDashboard()
{
    QPointer<ScreenTitle> self(this);
    // Unlike going back, this asks about every open form, not just those on this page.
    const bool go = co_await mayDiscard(false);
    if (!go || !self)
        co_return;
    if (titleActions().navigateToDashboard)
        titleActions().navigateToDashboard(this, m_instance);
}

QCoro::Task<> ScreenTitle::restart()
{
    // Guarded against the title's destruction during the wait, as in goBack.
    QPointer<ScreenTitle> self(this);
    const bool go = co_await mayDiscard(false);
    if (!go || !self)
        co_return;
    if (titleActions().restart)
        titleActions().restart(this);
}

// Runs at once, without a question about unsaved changes. As there is nothing to wait for, it is a
// plain function and its click handler needs no detach.
void ScreenTitle::allDashboards()
{
    if (titleActions().showAllDashboards)
        titleActions().showAllDashboards(this);
}
