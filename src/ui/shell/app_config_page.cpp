/*
 * Builds the settings page: a title bar with a save button over a body that is swapped as the
 * cubit's state changes. The constructor shows the present state and then asks the cubit for the
 * data; each state replaces the body with a progress indicator, the form or an error view. The
 * form header of the loaded state is shared by the fields of every card and kept by the page,
 * because save() hands it to the service together with the page's save map.
 */
#include "ui/shell/app_config_page.h"

#include "core/admin/app_actions_service.h"
#include "core/document/form_header.h"
#include "core/form/field_args.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/device_details.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/swapped_body.h"
#include "ui/kit/wrap_layout.h"
#include "ui/shell/navigator.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAppConfigPage, "pontum.settings.page")

namespace {

const QString kRestartNote = QStringLiteral("The changed settings are used from the next start of the app.");

QToolButton *saveIcon()
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("settingsSave"));
    // The button shows only an icon, so the tooltip and the accessible name are what tell the user
    // its purpose.
    button->setToolTip(QStringLiteral("Save Document"));
    button->setAccessibleName(QStringLiteral("Save Document"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcon::icon(QStringLiteral("save"), 26, KitStyle::headerText()));
    button->setIconSize(QSize(26, 26));
    return button;
}

// Makes the card of one settings group: the heading, and below it the fields in a row that wraps.
// All fields get the same header, the one save() later passes to the service.
QWidget *groupCard(const AppConfigGroup &group, const std::shared_ptr<FormHeader> &header)
{
    const double font = DeviceDetails::defaultFontSize();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("settingsGroup_") + group.name);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector must match the object name set above, so both are built from group.name, which
    // has to be usable as a style sheet identifier. Selecting by name also keeps the border and
    // background off the controls inside the card.
    card->setStyleSheet(QStringLiteral("#settingsGroup_%1 { background: white; border: 1px solid #DDE3E6; border-radius: 6px; }")
                            .arg(group.name));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 12);
    TextStyle headingStyle = DeviceDetails::headerText();
    headingStyle.color = KitStyle::headerBg(); // the header style is white: on a white card it needs the header colour
    auto *heading = KitStyle::styledLabel(group.heading, headingStyle, QStringLiteral("settingsHeading"));
    heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(heading);
    auto *row = new QWidget;
    auto *wrap = new WrapLayout(row, 12, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const std::shared_ptr<MenuFormField> &field : group.fields) {
        FieldArgs args = FieldArgs::forField(field, header);
        // Set after forField(), so this value is the one that counts; a field that leaves
        // isReadonly unset can be edited.
        args.isReadonly = field->isReadonly.value_or(false);
        if (field->inputType == InputType::button) {
            // A button field opens the app actions page and ignores the value passed to it. The
            // lambda captures nothing, which matters for a coroutine: captures live in the lambda
            // object, not in the coroutine's frame.
            args.buttonFunction = [](QObject *context, std::any) -> QCoro::Task<void> {
                AppActionsService::navigateToAppActions(context);
                co_return;
            };
        }
        auto *control = new GenericFormField(std::move(args));
        // A button's limit grows with the font, other fields stop at 450. The minimum is 260 but
        // never above the limit: font size 12 gives a button 240 for both, font size 14 gives 260
        // to 280.
        const int widest = field->inputType == InputType::button ? qRound(20 * font) : 450;
        control->setMaximumWidth(widest);
        control->setMinimumWidth(std::min(widest, 260));
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        wrap->addWidget(control);
    }
    column->addWidget(row);
    return card;
}

} // namespace

// Without a service the page makes its own, which is how the registered page starts. A caller can
// pass one to decide where the settings come from.
AppConfigPage::AppConfigPage(std::shared_ptr<AppConfigService> service, QWidget *parent)
    : QWidget(parent),
      m_cubit(new AppConfigCubit(service ? std::move(service) : std::make_shared<AppConfigService>(), this)),
      m_body(new SwappedBody)
{
    setObjectName(PageNames::appConfig);
    auto *bar = new AppBar(QStringLiteral("Settings"), KitStyle::headerBg(), KitStyle::headerText());
    QToolButton *saveButton = saveIcon();
    connect(saveButton, &QToolButton::clicked, this, &AppConfigPage::save);
    bar->addAction(saveButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, m_body));

    // Connected before getAllData(), so a state sent during that call is not missed. The signal
    // reports only later changes, hence the direct showState() for the present one.
    connect(m_cubit, &AppConfigCubit::stateChanged, this, &AppConfigPage::showState);
    showState(m_cubit->state());
    m_cubit->getAllData();
}

void AppConfigPage::showState(const AppConfigState &state)
{
    QWidget *next = nullptr;
    switch (state.status) {
    case AppConfigStatus::initial:
        next = new ShowCircularProgressIndicator(QStringLiteral("Fetching All Config Details"));
        break;
    case AppConfigStatus::loaded:
        // Kept for save(), and replaced on each loaded state so that it is the same header the
        // visible fields were built with.
        m_formHeader = state.formHeader;
        next = formBody(state);
        break;
    case AppConfigStatus::error:
        next = new ShowErrorStatus;
        break;
    }
    m_body->showView(next);
}

// Returns a new widget without a parent, for showState() to hand to the body. No groups gives a
// plain label, otherwise a scroll area with one card per group.
QWidget *AppConfigPage::formBody(const AppConfigState &state)
{
    if (state.groups.empty()) {
        auto *none = new QLabel(QStringLiteral("No Elements Found"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsForm"));
    // The cards follow the width of the viewport, so their rows wrap again when the window is
    // resized. With the horizontal bar off, wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cards = new QWidget;
    KitStyle::makeOpaquePage(cards);
    auto *column = new QVBoxLayout(cards);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    for (const AppConfigGroup &group : state.groups)
        column->addWidget(groupCard(group, state.formHeader));
    // Takes the spare height, so that a few cards stay at the top and are not stretched over the
    // page.
    column->addStretch(1);
    scroll->setWidget(cards);
    return scroll;
}

void AppConfigPage::save()
{
    // Typed text reaches the form when its field loses focus: take it there first.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    try {
        // Of the code in this class, only this call can fill the save map. If the map is still
        // empty afterwards, nothing was changed and the restart note below is left out.
        m_cubit->service().saveTheForm(m_formHeader.get(), m_saveMap);
    } catch (const std::exception &e) {
        // A failed save ends here: the user sees the reason, and neither the success message nor
        // the restart note follows.
        qCWarning(lcAppConfigPage) << "saving the settings failed:" << e.what();
        GlobalStates::customSnackBar(this, QStringLiteral("The settings were not saved: ") + QString::fromUtf8(e.what()),
                                     KitStyle::deepOrange);
        return;
    }
    GlobalStates::customSnackBar(this, QStringLiteral("Form is successfully saved"), KitStyle::lightGreen);
    // The running app keeps the settings it read at start.
    if (!m_saveMap.isEmpty())
        GlobalStates::showBottomSheet(this, kRestartNote);
}

void AppConfigPage::install()
{
    PageRegistry::add(PageNames::appConfig, [](const PageRequest &) -> QWidget * { return new AppConfigPage; });
}
