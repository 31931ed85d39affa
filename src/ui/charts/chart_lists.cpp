/*
 * Turns the stored chart and report headers into navigation tiles, one per header in the order the
 * integrator gives them. Each tile carries a tap handler holding its own copy of what the target
 * page needs, so it does not depend on the integrator or the header list later. A tap goes through
 * push(), which hands a page request to the shell's navigation. A list without entries becomes a
 * single card with the integrator's message, so the caller gets at least one widget.
 */
#include "ui/charts/chart_lists.h"

#include "core/reports/chart_loading.h"
#include "core/reports/chart_pages.h"
#include "core/reports/report_service.h"
#include "core/shell/shell_services.h"
#include "ui/kit/full_page_card.h"
#include "ui/navigation/navigation_list_tile.h"

namespace ChartLists {

namespace {

// The returned card has no parent yet; whoever takes the list has to place it in a layout or own
// it.
QWidget *noneCard(const QString &message)
{
    auto *card = new FullPageCard({.message = message,
                                   .icon = QStringLiteral("error_outline"),
                                   .color = QColor(0x60, 0x7D, 0x8B),
                                   .withoutBackground = true});
    card->setObjectName(QStringLiteral("noListEntriesCard"));
    card->setMinimumHeight(200);
    return card;
}

// Without a navigation service the tap does nothing.
void push(QObject *context, PageRequest request)
{
    if (ShellNavigation *navigation = ShellServices::navigation())
        navigation->push(context, request);
}

} // namespace

QList<QWidget *> chartEntries(const ChartHeaderIntegrator &integrator)
{
    QList<QWidget *> entries;
    for (const ChartHeader &header : integrator.listedHeaders()) {
        // The header is flattened to a Value because a page request carries plain data. The chart
        // page's builder turns the row back into a ChartHeader.
        const Value row = header.toMapFromEntity();
        const QString title = header.chartName.value_or(QString());
        entries << new NavigationListTile({.label = header.chartName,
                                           .icon = ChartHeaderIntegrator::iconOf(header),
                                           .onTap = [row, title](QObject *context, std::optional<NavigationTapValues>) -> QCoro::Task<> {
                                               // The key "chartHeader" has to match the one the
                                               // page's builder looks up; with another key the page
                                               // would open on an empty header.
                                               push(context, {.page = ChartPages::independentChart,
                                                              .title = title,
                                                              .data = Value{{"chartHeader", row}}});
                                               // Makes the lambda a coroutine, as its Task return
                                               // type requires. Nothing is awaited, so the captures
                                               // are read only during the call itself.
                                               co_return;
                                           },
                                           .uriPath = QStringLiteral("chart_header"),
                                           .isCloud = false,
                                           .entityType = EntityType::local,
                                           .simpleTap = true});
    }
    if (entries.isEmpty())
        entries << noneCard(integrator.noChartsMessage());
    return entries;
}

QList<QWidget *> reportEntries(const ReportHeaderIntegrator &integrator)
{
    QList<QWidget *> entries;
    for (const ReportHeader &report : integrator.reports()) {
        // A report without an id is passed on as 0, and one without a name as an empty title, so
        // the tile is still built.
        const qint64 id = report.id.value_or(0);
        const QString name = report.reportName.value_or(QString());
        entries << new NavigationListTile({.label = report.reportName,
                                           .icon = ReportHeaderIntegrator::iconOf(report),
                                           .onTap = [id, name](QObject *context, std::optional<NavigationTapValues>) -> QCoro::Task<> {
                                               // No header object: the report run reads the header by its id.
                                               push(context, {.page = ChartPages::reportScreen,
                                                              .title = name,
                                                              .data = Value{{"reportHeaderId", id}, {"reportName", name.toStdString()}}});
                                               co_return;
                                           },
                                           .uriPath = QStringLiteral("report_header"),
                                           .isCloud = false,
                                           .entityType = EntityType::local,
                                           .simpleTap = true});
    }
    if (entries.isEmpty())
        entries << noneCard(integrator.noReportsMessage());
    return entries;
}

} // namespace ChartLists
