#include "ui/admin/app_actions_page.h"

#include "core/admin/app_action_forms.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_notices.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/shell_services.h"
#include "ui/fields/field_frame.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/device_metrics.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/wrap_layout.h"
#include "ui/shell/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The box of one input of a form action in its wrapping row: it asks for a wide box, so that a
// chosen entry ("Sample Application") shows whole; a row gives it no more than a line, so on a
// phone each input takes a line of its own.
class ActionInputBox : public QWidget {
public:
    explicit ActionInputBox(QWidget *control)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(control);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        QSize hint = QWidget::sizeHint();
        hint.setWidth(std::max(hint.width(), kWidth));
        return hint;
    }

private:
    // Three to a line in a desktop window 1280 wide.
    static constexpr int kWidth = 380;
};

} // namespace

AppActionsPage::AppActionsPage(std::optional<QString> actionName, QWidget *parent)
    : QWidget(parent), m_actionName(std::move(actionName)),
      m_cubit(new AppActionsCubit(std::make_shared<AppActionsService>(), this, Value::object(), m_actionName))
{
    setObjectName(PageNames::appActions);
    const QColor headerBg = SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53));
    const QColor headerText = SettingsState::schemeColor(ColorSchemes::headerText, Qt::white);
    m_bar = new AppBar(title(), headerBg, headerText);
    m_bar->setMinimumHeight(static_cast<int>(DeviceDetails::defaultFontSize() * 4));
    m_save = new QToolButton;
    m_save->setObjectName(QStringLiteral("saveDocument"));
    m_save->setAutoRaise(true);
    m_save->setToolTip(QStringLiteral("Save Document"));
    m_save->setIcon(MaterialIcon::icon(QStringLiteral("save"), 24, headerText));
    m_save->setIconSize(QSize(24, 24));
    connect(m_save, &QToolButton::clicked, this, &AppActionsPage::saveDocument);
    m_bar->addAction(m_save);
    auto *ringHolder = new QFrame;
    ringHolder->setObjectName(QStringLiteral("actionRunning"));
    ringHolder->setStyleSheet(QStringLiteral("#actionRunning { background: white; border-radius: 4px; }"));
    auto *ringLayout = new QVBoxLayout(ringHolder);
    ringLayout->setContentsMargins(4, 4, 4, 4);
    auto *ring = new CircularProgress(headerBg, 3);
    ring->setFixedSize(24, 24);
    ringLayout->addWidget(ring);
    m_ring = ringHolder;
    m_ring->setVisible(false);
    m_bar->addAction(m_ring);

    auto *content = new QWidget;
    m_stack = new QStackedLayout(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new Page(m_bar, content);
    layout->addWidget(m_page);

    connect(m_cubit, &AppActionsCubit::stateChanged, this, &AppActionsPage::onState);
    onState(m_cubit->state());
}

QString AppActionsPage::title() const
{
    if (m_actionName && StringExtension::isNotNull(*m_actionName))
        return *m_actionName + QStringLiteral(" Actions");
    return QStringLiteral("Actions");
}

void AppActionsPage::showBody(QWidget *body)
{
    if (m_body == body)
        return;
    if (m_body && m_body != m_panels) {
        m_stack->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    if (m_stack->indexOf(body) < 0)
        m_stack->addWidget(body);
    m_stack->setCurrentWidget(body);
    body->show();
    m_body = body;
}

QWidget *AppActionsPage::loadingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("actionsLoading"));
    auto *column = new QVBoxLayout(view);
    auto *spinner = new CircularProgress(SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53)), 6);
    spinner->setFixedSize(64, 64);
    column->addStretch();
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addStretch();
    // The load starts once, however often the view is built.
    if (!m_loadRequested) {
        m_loadRequested = true;
        QTimer::singleShot(0, m_cubit, [cubit = QPointer<AppActionsCubit>(m_cubit)] {
            if (cubit)
                task::detach(cubit->getAllData());
        });
    }
    return view;
}

QWidget *AppActionsPage::panelView(const std::vector<AppActionsPanel> &panels)
{
    m_panelsWide = FieldLook::isWideScreen();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("actionPanels"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("actionPanelList"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("#actionPanelList { background: #F5F5F5; }"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 10, 8, 8);
    column->setSpacing(8);
    if (panels.empty()) {
        auto *none = new QLabel(QStringLiteral("No Elements Found"));
        none->setObjectName(QStringLiteral("noElements"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (const AppActionsPanel &panel : panels) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("actionPanel"));
        box->setProperty("group", panel.group);
        box->setStyleSheet(QStringLiteral("#actionPanel { background: white; border: 1px solid #BDBDBD; border-radius: 4px; }"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(8, 4, 8, 4);
        auto *heading = new QLabel(panel.heading.trimmed());
        heading->setObjectName(QStringLiteral("actionPanelHeading"));
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        heading->setStyleSheet(QStringLiteral("font-weight: 600; color: #37474F;"));
        boxColumn->addWidget(heading);
        auto *fields = new QWidget;
        // Entries of a row stand apart, so that a pressable entry is not read as part of its
        // neighbour.
        auto *wrap = new WrapLayout(fields, 24, 0);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const FieldArgs &field : panel.fields) {
            auto *control = new GenericFormField(field);
            control->setObjectName(QStringLiteral("action_") + field.eName);
            // Buttons size themselves by the window's width.
            if (field.inputType == InputType::button)
                wrap->addWidget(control);
            else
                wrap->addWidget(new ActionInputBox(control));
        }
        boxColumn->addWidget(fields);
        column->addWidget(box);
    }
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

void AppActionsPage::onState(const AppActionsState &state)
{
    using Kind = AppActionsState::Kind;
    const bool busy = state.isBusy();
    m_save->setVisible(!busy);
    m_ring->setVisible(busy);
    switch (state.kind) {
    case Kind::Initial:
    case Kind::Loading:
        showBody(loadingView());
        break;
    case Kind::Loaded:
        if (m_panels) {
            m_stack->removeWidget(m_panels);
            m_panels->deleteLater();
        }
        m_panels = panelView(state.panels);
        showBody(m_panels);
        break;
    case Kind::Updating:
    case Kind::Updated:
    case Kind::UpdateError:
        // The panels stay usable while actions run.
        if (!m_panels)
            m_panels = panelView(state.panels);
        showBody(m_panels);
        break;
    case Kind::Error:
        showBody(new ShowErrorStatus);
        break;
    }
    AppActionsNotices::show(m_page, state);
}

void AppActionsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pages beneath, hidden in the stack, learn nothing of the window's size: the screen's
    // metrics follow it from here while this page is on top.
    DeviceDetails::setAll(this);
    // Rebuilt once the resize has ended, not inside the layout that is resizing the page.
    if (!m_widthCheckQueued) {
        m_widthCheckQueued = true;
        QTimer::singleShot(0, this, &AppActionsPage::followWindowWidth);
    }
}

void AppActionsPage::followWindowWidth()
{
    m_widthCheckQueued = false;
    if (!m_panels || FieldLook::isWideScreen() == m_panelsWide)
        return;
    if (m_body != m_panels) {
        // Not on screen: the next state that shows the panels builds them anew.
        m_stack->removeWidget(m_panels);
        m_panels->deleteLater();
        m_panels = nullptr;
        return;
    }
    m_panels = panelView(m_cubit->panels());
    showBody(m_panels);
}

void AppActionsPage::saveDocument()
{
    // The screen keeps no values of its own (a form action's inputs serve that action alone), so
    // this stores nothing and says so.
    AppActionsService::saveTheForm(m_page, SettingsState::instance().prefs.get(), {});
}

void AppActionsPage::install()
{
    PageRegistry::add(PageNames::appActions, [](const PageRequest &request) -> QWidget * {
        std::optional<QString> actionName;
        if (const Value *name = value::find(request.data, AppActionsService::kActionNameKey); name && name->is_string())
            actionName = QString::fromStdString(name->get<std::string>());
        return new AppActionsPage(actionName);
    });
}
