/*
 * Builds a titled chart box from a header and its records, and serves the box's refresh button and
 * action menu. refresh() has chartBox() make a complete new box from m_options and then swaps it
 * for the old one, so the member pointers into the box refer to the latest one only. A menu choice
 * goes to popupMenuOnSelect(), which hides the chart, opens its header for editing, or starts
 * openData(). That coroutine gets the records from recordsToView() and opens them in a form.
 * m_openingData lives outside the box, so a refresh during the read keeps the busy state.
 */
#include "ui/charts/generic_chart.h"

#include "core/foundation/capital_words.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/reports/chart_loading.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_form_plan.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/foundation/task.h"
#include "core/shell/shell_services.h"
#include "ui/charts/chart_views.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChartView, "pontum.charts.view")

namespace {

QColor iconColor()
{
    QColor color = SettingsState::schemeColor(QStringLiteral("icon"), QColor(0x37, 0x47, 0x4F));
    color.setAlphaF(0.4);
    return color;
}

QToolButton *stripButton(const QString &objectName, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(MaterialIcon::icon(icon, 22, iconColor()));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The width a chart box may take in this window: the window less the box's margins.
double fittingWidth(double wanted)
{
    const double window = DeviceDetails::metrics().deviceWidth;
    // No known window width means nothing to fit to, so the wanted width stands.
    if (window <= 0)
        return wanted;
    // A window 360 wide leaves 304; one 1000 wide leaves 944, which is held at a wanted 450. The
    // clamp needs a wanted width of at least 200, which boxSide() guarantees: it returns either
    // more than 200 or 450.
    return std::clamp(window - 32 - 24, 200.0, wanted);
}

} // namespace

GenericChart::GenericChart(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("genericChart"));
    m_chartWidth = boxSide(m_options.chartHeader.width);
    m_chartHeight = boxSide(m_options.chartHeader.height);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_options.insideTab) {
        auto *bar = new AppBar(pageTitle(m_options.chartHeader), KitStyle::headerBg(), KitStyle::headerText());
        bar->setObjectName(QStringLiteral("genericChartAppBar"));
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 12, 0, 12);
        // Takes up the space below the chart. refresh() inserts the body at index 0, so it stays
        // above this stretch.
        pageColumn->addStretch(1);
        m_bodyLayout = pageColumn;
        column->addWidget(new Page(bar, page), 1);
    } else {
        m_bodyLayout = column;
    }
    refresh();
}

// A side counts only above 200: 201 is kept, while 200, a negative number or no value gives 450.
double GenericChart::boxSide(std::optional<qint64> given)
{
    return given && *given > 200 ? double(*given) : 450.0;
}

QString GenericChart::pageTitle(const ChartHeader &header)
{
    return foundation::getCapitalWords(header.chartName.value_or(QString())).left(30);
}

void GenericChart::refresh()
{
    // Redraws the records already held in m_options; nothing is fetched. The new box is built
    // first, so the member pointers have left the old box before it is taken down.
    QWidget *next = chartBox();
    if (m_body) {
        m_body->hide();
        m_bodyLayout->removeWidget(m_body);
        // The refresh button that usually leads here sits inside the old box, so deleting the box
        // directly would destroy the button while its clicked signal is still running.
        m_body->deleteLater();
    }
    m_body = next;
    m_bodyLayout->insertWidget(0, m_body, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_body->show();
}

// Gives the records for View Data: the whole rows of the local table if one is named, otherwise a
// copy of the drawn ones. A failed whole read is not fatal, as it falls back to the drawn records
// with a notice. An exception from the copying step is left to openData() to catch.
QCoro::Task<Value> GenericChart::recordsToView()
{
    // What the read needs is taken now: the chart may be gone when the records arrive.
    const QPointer<GenericChart> self(this);
    const std::optional<QString> wholeTable = m_options.wholeRowsTable;
    const std::shared_ptr<const Value> drawn = m_options.data;
    // A chart drawn from a few columns of a local table shows the records whole.
    if (wholeTable) {
        // Carries the message out of the handler, so that the log entry and the notice come after
        // the try block. Reaching the lines behind it means the read failed, because success
        // returns from inside the try.
        std::optional<QString> failure;
        try {
            auto reading = ChartHeaderIntegrator::wholeLocalRows(*wholeTable);
            co_return co_await std::move(reading);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        qCWarning(lcChartView) << "the chart's records could not be read whole; the drawn columns are shown:" << *failure;
        // Said, so that the columns left out are not taken for all the records hold.
        if (ShellNotices *notices = ShellServices::notices(); notices && self)
            notices->showSnackBar(self,
                                  QStringLiteral("The records could not be read whole (%1); only the chart's columns are shown.")
                                      .arg(*failure),
                                  KitStyle::deepOrange, std::nullopt);
    }
    if (!drawn)
        co_return Value::array();
    // The drawn records are shared and const. The caller gets a list of its own, which it can move
    // from while the chart goes on drawing the original.
    auto copying = ChartHeaderIntegrator::copyOfDrawnRecords(drawn);
    co_return co_await std::move(copying);
}

// Sets the flag as well as the widgets, because the flag is what a later chartBox() reads. The
// pointers are null when the body is the card for a header without fields, so each is tested.
void GenericChart::showOpening(bool opening)
{
    m_openingData = opening;
    if (m_actionsButton)
        m_actionsButton->setEnabled(!opening);
    if (m_openingSpinner)
        m_openingSpinner->setVisible(opening);
}

// Static and guarded, because the chart may be closed while the records are read. The pointer has
// to be live at the call, since it is used before the first wait. The busy flag is set in that
// first stretch, so by the time popupMenuOnSelect() returns a second choice is refused.
QCoro::Task<void> GenericChart::openData(QPointer<GenericChart> self)
{
    self->showOpening(true);
    // An empty optional means the read failed; an empty list is a valid result and still opens the
    // form.
    std::optional<Value> records;
    QString failure;
    try {
        auto reading = self->recordsToView();
        records = co_await std::move(reading);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Closed meanwhile: nobody waits for the form any more.
    if (!self)
        co_return;
    // Ends the busy state on both outcomes, before the failure branch returns; otherwise the
    // action button would stay disabled.
    self->showOpening(false);
    if (!records) {
        qCWarning(lcChartView) << "View Data could not make its records:" << failure;
        if (ShellNotices *notices = ShellServices::notices())
            notices->showSnackBar(self, QStringLiteral("The records could not be opened (%1).").arg(failure),
                                  KitStyle::deepOrange, std::nullopt);
        co_return;
    }
    const Options &options = self->m_options;
    // popupMenuOnSelect() tests this before starting, but the definition is needed again here,
    // after the wait, so it is tested before use.
    if (!options.dataMenuPath || !options.dataMenuPath->entityDefinition)
        co_return;
    NavigateFormLink link;
    // The records' own entity: the chart_header address would fetch from the wrong table.
    link.pathUrl = options.dataMenuPath->pathUrl;
    // The records' menu path is read without its form fields.
    link.entityDefinition = SearchFormPlan::definitionWithStoredFields(*options.dataMenuPath);
    link.menuPath = options.dataMenuPath;
    link.context = self.data();
    // The list becomes the document's lines as it is: moved, never copied.
    link.data = std::make_shared<Value>(Value::object());
    (*link.data)["items"] = std::move(*records);
    // The records are the chart's own: a local form would otherwise read its table for a
    // record by the id of this list, find none, and show a blank page.
    link.loadFromLocalDb = false;
    link.navigate();
}

QWidget *GenericChart::chartBox()
{
    // Cleared before the early return below: with the card as the body there is no view, menu or
    // button, and showOpening() must not reach into the box being replaced.
    m_view = nullptr;
    m_menu = nullptr;
    m_actionsButton = nullptr;
    m_openingSpinner = nullptr;
    // The fields come from the header alone. A header that yields none gets the card, even when
    // there are records.
    const std::optional<std::vector<ChartField>> fields = ChartHeaderIntegrator::chartFieldsOf(m_options.chartHeader);
    if (!fields || fields->empty()) {
        auto *card = new FullPageCard({.message = QStringLiteral("No default generic chart is defined for this module."),
                                       .icon = QStringLiteral("error"),
                                       .color = QColor(0, 0, 0, 115),
                                       .withoutBackground = true});
        card->setObjectName(QStringLiteral("noGenericChartCard"));
        card->setMinimumSize(int(std::min(m_chartWidth, fittingWidth(m_chartWidth))), 200);
        return card;
    }
    // The box may be narrower than the header asks, but the height is passed on to the view
    // unchanged.
    const double width = fittingWidth(m_chartWidth);
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("chartBoxMargin"));
    auto *margin = new QVBoxLayout(outer);
    margin->setContentsMargins(16, 0, 16, 0);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("chartBox"));
    box->setStyleSheet(QStringLiteral("#chartBox { background: rgba(255,255,255,178); border: 1px solid rgba(0,0,0,31);"
                                      " border-radius: 5px; }"));
    box->setFixedWidth(int(width));
    margin->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("chartTitleStrip"));
    // A plain QWidget needs this attribute to paint the background its style sheet sets.
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#chartTitleStrip { background: rgba(0,0,0,8); border-top-left-radius: 5px;"
                                        " border-top-right-radius: 5px; }"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(int(DeviceDetails::defaultFontSize()), 2, 2, 2);
    auto *name = new QLabel(m_options.chartHeader.chartName.value_or(QString()));
    name->setObjectName(QStringLiteral("chartName"));
    name->setStyleSheet(QStringLiteral("color: #37474F; font-weight: 600;"));
    // The name keeps a line of its own where it fits, and wraps within its room where it does not.
    const int room = int(std::max(120.0, std::min(std::max(0.2 * DeviceDetails::metrics().deviceWidth, 160.0), width - 100)));
    // The style sheet draws the name at weight 600, so the text is measured at that weight too.
    // Measured at the normal weight it could come out too narrow and be cut off.
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    const int needed = QFontMetrics(bold).horizontalAdvance(name->text()) + 6;
    // A name that needs exactly the room stays on one line. A short name takes just its own width,
    // and the stretch after it pushes the buttons to the right.
    name->setWordWrap(needed > room);
    name->setFixedWidth(std::min(needed, room));
    name->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    row->addWidget(name);
    row->addStretch(1);
    auto *refreshButton = stripButton(QStringLiteral("chartRefresh"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &GenericChart::refresh);
    row->addWidget(refreshButton, 0, Qt::AlignTop);
    auto *more = stripButton(QStringLiteral("chartActions"), QStringLiteral("more_vert"), QStringLiteral("Chart actions"));
    more->setPopupMode(QToolButton::InstantPopup);
    // The button is the parent because setMenu() does not take ownership; this way the menu goes
    // when the box is replaced.
    m_menu = new QMenu(more);
    m_menu->setObjectName(QStringLiteral("chartActionsMenu"));
    const struct {
        const char *label;
        const char *icon;
        QColor color;
        Action action;
    } entries[] = {
        {"Hide", "remove_circle_outline", QColor(0xFF, 0x52, 0x52), Action::hide},
        {"Edit", "edit", QColor(0xFF, 0x98, 0x00), Action::edit},
        {"View Data", "receipt", QColor(0x03, 0xA9, 0xF4), Action::viewData},
    };
    for (const auto &entry : entries) {
        QAction *action = m_menu->addAction(MaterialIcon::icon(QString::fromLatin1(entry.icon), 18, entry.color),
                                            QString::fromLatin1(entry.label));
        // Copied for the lambda, because the array is local and gone by the time an action is
        // triggered.
        const Action which = entry.action;
        connect(action, &QAction::triggered, this, [this, which] { popupMenuOnSelect(which); });
    }
    more->setMenu(m_menu);
    // Shown while View Data reads its records: the window keeps turning meanwhile.
    auto *spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("chartOpeningData"));
    // Equal minimum and maximum put the bar in its busy state, since the number of records to read
    // is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    spinner->setAccessibleName(QStringLiteral("Reading the records"));
    // A refresh during the read builds a new strip, which takes over the running state here.
    // showOpening(false) later ends it through the new pointers.
    spinner->setVisible(m_openingData);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    m_openingSpinner = spinner;
    more->setEnabled(!m_openingData);
    m_actionsButton = more;
    row->addWidget(more, 0, Qt::AlignTop);
    column->addWidget(strip);
    if (!m_options.notice.isEmpty()) {
        auto *notice = new QLabel(m_options.notice);
        notice->setObjectName(QStringLiteral("chartNoticeLine"));
        notice->setWordWrap(true);
        notice->setContentsMargins(int(DeviceDetails::defaultFontSize()), 2, 4, 2);
        notice->setStyleSheet(QStringLiteral("color: #8D4B00;"));
        column->addWidget(notice);
    }

    // Static so that the reference below has something lasting to bind to. Both sides of the
    // choice are const Values, so the records are not copied.
    static const Value kNoRecords = Value::array();
    const Value &records = m_options.data ? *m_options.data : kNoRecords;
    m_view = new ChartView(chartViewKindOf(m_options.chartHeader.chartType), *fields, records, width,
                           m_chartHeight);
    column->addWidget(m_view);
    return outer;
}

// Carries out one menu choice. Missing callbacks, menu paths or records make the choice do
// nothing, and the result is false for every action.
bool GenericChart::popupMenuOnSelect(Action action)
{
    switch (action) {
    case Action::hide:
        if (m_options.hideChart)
            m_options.hideChart(m_options.chartHeader);
        break;
    case Action::edit:
        if (m_options.chartMenuPath && m_options.chartMenuPath->entityDefinition) {
            NavigateFormLink link;
            link.pathUrl = QStringLiteral("chart_header");
            link.entityDefinition = m_options.chartMenuPath->entityDefinition;
            link.menuPath = m_options.chartMenuPath;
            link.context = this;
            // The form gets a newly built map of the header, so changes to that map do not reach
            // the header this chart draws from.
            link.data = std::make_shared<Value>(m_options.chartHeader.toMapFromEntity());
            link.navigate();
        }
        break;
    case Action::viewData:
        // A second choice while the records are read would open them twice.
        if (m_options.dataMenuPath && m_options.dataMenuPath->entityDefinition && m_options.data && !m_openingData)
            task::detach(openData(QPointer<GenericChart>(this)));
        break;
    }
    return false;
}
