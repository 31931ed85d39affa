/*
 * Builds the common frame of the home screens and a body that follows the window's width. A screen
 * makes its bar, adds its own actions and hands it to page(), which appends the drawer button
 * after them. ResponsiveArea calls its builder inside its own constructor, and again when a resize
 * moves the width into another bucket.
 */
#include "ui/dashboard/home_frame.h"

#include "core/metadata/app_instance.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/device_metrics.h"
#include "ui/shell/navigation_screens.h"
#include "ui/navigation/window_dock.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace HomeFrame {

QString titleFor(const std::shared_ptr<AppInstance> &instance)
{
    return QStringLiteral("ZanDoro Pontum ") + (instance && instance->instanceName ? *instance->instanceName : QString());
}

AppBar *titleBar(const QString &title)
{
    auto *bar = new AppBar(title, SettingsState::schemeColor(ColorSchemes::headerBg),
                           SettingsState::schemeColor(ColorSchemes::headerText, Qt::white));
    bar->setObjectName(QStringLiteral("homeTitleBar"));
    return bar;
}

Page *page(const QString &name, AppBar *bar, QWidget *body, bool withDock)
{
    if (bar)
        bar->addAction(drawerButton());
    QWidget *content = body;
    if (withDock) {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(body, 1);
        column->addWidget(new WindowListBarDown({.dockFlag = true}));
    }
    auto *result = new Page(bar, content);
    result->setObjectName(name);
    return result;
}

} // namespace HomeFrame

ResponsiveArea::ResponsiveArea(Builder builder, QWidget *parent) : QWidget(parent), m_builder(std::move(builder))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

double ResponsiveArea::currentWidth() const
{
    const double screen = DeviceDetails::metrics().deviceWidth;
    return screen > 0 ? screen : double(width());
}

int ResponsiveArea::bucketOf(double width)
{
    // The exact values 600 and 900 have buckets of their own, so a builder may test with > or >=
    // and still be called again: 599 gives 0, 600 gives 1, 601 gives 2, 900 gives 3 and 901 gives
    // 4.
    if (width > 900)
        return 4;
    if (width >= 900)
        return 3;
    if (width > 600)
        return 2;
    if (width >= 600)
        return 1;
    return 0;
}

void ResponsiveArea::rebuild()
{
    const double width = currentWidth();
    m_bucket = bucketOf(width);
    QWidget *next = m_builder(width);
    if (m_content) {
        // Hide the old body first, so the swap never flashes the old content.
        m_content->hide();
        // Deletion waits for the event loop, since a rebuild may run while an event of the old
        // body is still being handled.
        m_content->deleteLater();
    }
    m_content = next;
    layout()->addWidget(next);
    next->show();
}

void ResponsiveArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The metrics are renewed first because currentWidth() prefers them to the widget's own width;
    // the bucket test below would otherwise use the width before the resize.
    if (const QWidget *top = window(); top && top->isVisible())
        DeviceDetails::setAll(top);
    if (bucketOf(currentWidth()) != m_bucket)
        rebuild();
}
