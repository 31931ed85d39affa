/*
 * Builds the button areas of the dashboard: wrapped module buttons, a fixed grid of action
 * buttons, and a tab page that joins the modules with messages and charts. DashboardNavigationList
 * resolves the entity kind, hands it to a ModuleNavigationList, and sets that list alone or beside
 * the chart panel, depending on the screen width. DashboardActionList stands apart and takes its
 * cell size from the spring board. All three assemble their children in the constructor, so a
 * changed option or screen width needs a new widget. Taps on the buttons are handled by
 * PrimaryNavigationElement.
 */
#include "ui/dashboard/module_lists.h"

#include "ui/charts/chart_for_module.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/module_groups.h"
#include "core/metadata/module_group.h"
#include "core/shell/device_details.h"
#include "ui/dashboard/message_tiles.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/wrap_layout.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ModuleNavigationList::ModuleNavigationList(Options options, QWidget *parent)
    : QWidget(parent), m_kind(ModuleGroups::effectiveKind(options.entityType, options.appInstance))
{
    setObjectName(QStringLiteral("moduleNavigationList"));
    auto *wrap = new WrapLayout(this);
    const TextStyle small = DeviceDetails::smallText();
    // The configuration group is handled first and returns, so it does not reach the module lookup
    // below. Its buttons keep their own entity type and callback, while module buttons are all
    // given the module path type.
    if (options.moduleGroupType == ModuleGroupType::CONFIG) {
        const QList<ButtonDetails> buttons = ModuleGroups::configurationButtons(options.buttons);
        int number = 0;
        for (const ButtonDetails &button : buttons) {
            // Counting up before use makes index and colour start at 1: three buttons get 1, 2 and
            // 3, and the final value doubles as the element count.
            ++number;
            wrap->addWidget(new ZanMenuButtonContainer(new PrimaryNavigationElement({
                .icon = button.icon,
                .label = button.label,
                .uriPath = button.code,
                .isCloud = button.isCloud,
                .module = button.moduleCode,
                .index = number,
                .entityType = button.entityType,
                .moduleEntityType = options.entityType,
                .textStyle = small,
                .ownCallBack = button.onPressed,
                .colorIndex = number,
                .appInstance = options.appInstance,
            })));
        }
        m_elements = number;
        return;
    }
    // Without a group the list stays empty with a count of 0. The dereference of moduleGroupType
    // in the loop below relies on this return.
    if (!options.moduleGroupType)
        return;
    int number = 0;
    for (const Module &module : ModuleGroups::modulesOfGroup(m_kind, *options.moduleGroupType)) {
        ++number;
        // A module without a code gets an empty one, and the code also stands in for a missing
        // name in the label.
        const QString code = module.moduleCode.value_or(QString());
        // The modulePath type makes a tap open the module's screen:
        // PrimaryNavigationElement::boxTap then reads uriPath as the module code and passes m_kind
        // along with it.
        wrap->addWidget(new ZanMenuButtonContainer(new PrimaryNavigationElement({
            .icon = DashboardIcons::iconOr(module.icon, QStringLiteral("not_interested")),
            .label = module.moduleName.value_or(code),
            .uriPath = code,
            .module = code,
            .index = number,
            .entityType = EntityType::modulePath,
            .moduleEntityType = m_kind,
            .textStyle = small,
            .colorIndex = number,
            .appInstance = options.appInstance,
        })));
    }
    m_elements = number;
}

// The number of button rows depends on the width, so the height has to come from the wrap layout
// installed in the constructor.
int ModuleNavigationList::heightForWidth(int width) const
{
    return layout() ? layout()->heightForWidth(width) : 0;
}

// Columns and cell size are worked out once from the device metrics. Later resizing moves the
// scroll area's edges but leaves the cells as they are.
DashboardActionList::DashboardActionList(const QList<ButtonDetails> &buttons, std::optional<EntityType> moduleKind,
                                         std::shared_ptr<AppInstance> instance, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dashboardActionList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const DeviceDetails::Metrics &m = DeviceDetails::metrics();
    const double f = DeviceDetails::defaultFontSize();
    const ModuleGroups::SpringBoardLayout board = ModuleGroups::springBoard(0.49 * m.deviceWidth, m.deviceWidth, f);
    m_columns = board.columns;
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("springBoard"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(qRound(f), 16, qRound(f), 16);
    layout->setHorizontalSpacing(qRound(board.gap));
    layout->setVerticalSpacing(qRound(board.gap));
    // The columns share the width left after the paddings and gaps, never more than a cell each.
    const double room = board.width - 2 * f - (board.columns - 1) * board.gap - 16;
    // With a board width of 490, font size 14, 3 columns and a gap of 10, room is 490 - 28 - 20 -
    // 16 = 426, or 142 per column. A board cell of 160 shrinks to 142, one of 120 stays 120.
    const int cell = qRound(std::min(board.cell, room / board.columns));
    for (int p = 0; p < buttons.size(); ++p) {
        const ButtonDetails &button = buttons[p];
        auto *element = new PrimaryNavigationElement({
            .icon = button.icon,
            .label = button.label,
            .uriPath = button.code,
            .isCloud = button.isCloud,
            .module = button.moduleCode,
            .index = p,
            .entityType = button.entityType,
            .moduleEntityType = moduleKind,
            .textStyle = DeviceDetails::smallText(),
            .ownCallBack = button.onPressed,
            .colorIndex = p,
            .appInstance = instance,
        });
        element->setFixedSize(cell, cell);
        // Cells fill row by row: with 3 columns, button 7 (counted from 0) lands in row 2, column
        // 1. The division needs at least one column.
        layout->addWidget(element, p / board.columns, p % board.columns, Qt::AlignTop | Qt::AlignLeft);
    }
    // The stretch goes to the empty row below and the empty column to the right of the buttons.
    // Without it, spare space would be spread between the cells and pull them apart.
    layout->setRowStretch(layout->rowCount(), 1);
    layout->setColumnStretch(board.columns, 1);
    setWidget(grid);
}

DashboardNavigationList::DashboardNavigationList(Options options, double screenWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardNavigationList"));
    const EntityType kind = ModuleGroups::effectiveKind(options.entityType, options.appInstance);
    const double panel = ModuleGroups::panelWidth(screenWidth, options.hideChart);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *modules = new ModuleNavigationList({.buttons = options.buttons,
                                              .entityType = kind,
                                              .appInstance = options.appInstance,
                                              .moduleGroupType = options.moduleGroupType});
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("moduleColumn"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The selector matches the object name given to the column below, so the two must change
    // together.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #moduleColumnBody { background: transparent; }"));
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("moduleColumnBody"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(8, 8, 8, 8);
    columnLayout->addWidget(modules);
    // With no panels the column goes straight into the scroll area and follows its width; the
    // stretch keeps the modules at the top.
    if (!ModuleGroups::panelsShown(screenWidth, options.hideChart)) {
        columnLayout->addStretch(1);
        scroll->setWidget(column);
        row->addWidget(scroll);
        return;
    }
    columnLayout->addWidget(new MessageForModule(options.appInstance, options.moduleGroupType, panel));
    columnLayout->addStretch(1);
    // The fixed width makes the module buttons wrap within the panel and leaves the rest of the
    // row to the charts.
    column->setFixedWidth(qRound(panel));
    // One scroll area over the whole width holds the module column and the chart panel: its
    // scroll bar sits at the window's edge, not in the middle of the screen after the column.
    auto *both = new QWidget;
    both->setObjectName(QStringLiteral("moduleColumnAndChart"));
    both->setStyleSheet(QStringLiteral("#moduleColumnAndChart { background: transparent; }"));
    auto *bothRow = new QHBoxLayout(both);
    bothRow->setContentsMargins(0, 0, 0, 0);
    bothRow->setSpacing(0);
    // Top alignment lets the column and the charts start level and keep their own heights; the
    // stretch after them takes the spare width, so both stay at the left.
    bothRow->addWidget(column, 0, Qt::AlignTop);
    bothRow->addWidget(new ChartForModule({.appInstance = options.appInstance, .moduleGroupType = options.moduleGroupType},
                                          panel),
                       0, Qt::AlignTop);
    bothRow->addStretch(1);
    scroll->setWidget(both);
    row->addWidget(scroll);
}
