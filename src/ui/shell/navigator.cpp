#include "ui/shell/navigator.h"

#include "core/foundation/error_report.h"
#include "core/foundation/service_slot.h"
#include "ui/kit/app_bar.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/notices.h"
#include "ui/shell/page_transition.h"

#include <QHash>
#include <QPointer>

#include <stdexcept>
#include <utility>

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    // Confirmations are laid over the nearest navigator's area.
    setProperty("pontumNavigator", true);
}

QWidget *Navigator::build(const PageFactory &factory)
{
    return ErrorWidget::buildOrReplace(factory);
}

void Navigator::showPage(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    PageTransition::fadeUpwards(page);
    updateBackButtons();
    Q_EMIT pageChanged(page);
}

QWidget *Navigator::push(const PageFactory &factory)
{
    QWidget *page = build(factory);
    showPage(page);
    return page;
}

bool Navigator::pop()
{
    // A modal sheet over the top page is closed by one pop, as if it were a page of its own.
    if (QWidget *page = currentWidget()) {
        if (BottomSheet *sheet = BottomSheet::openModalOn(page)) {
            sheet->close();
            return true;
        }
    }
    if (count() <= 1)
        return false;
    QWidget *page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
    updateBackButtons();
    Q_EMIT pageChanged(currentWidget());
    return true;
}

void Navigator::dropPagesBelow(QWidget *w)
{
    QWidget *page = w;
    while (page && page->parentWidget() != this)
        page = page->parentWidget();
    if (!page)
        return;
    while (indexOf(page) > 0) {
        QWidget *old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
    updateBackButtons();
}

QWidget *Navigator::replaceAll(const PageFactory &factory)
{
    QWidget *page = build(factory);
    while (count() > 0) {
        QWidget *old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
    showPage(page);
    return page;
}

void Navigator::updateBackButtons()
{
    // Only the top page can go back, and only when something lies below it.
    for (int i = 0; i < count(); ++i) {
        QWidget *page = widget(i);
        const auto bars = page->findChildren<AppBar *>();
        if (bars.isEmpty())
            continue;
        AppBar *bar = bars.first();
        bar->setBackVisible(i > 0 && i == count() - 1);
        disconnect(bar, &AppBar::backRequested, this, nullptr);
        connect(bar, &AppBar::backRequested, this, [this] { pop(); });
    }
}

Navigator *Navigator::of(QObject *w)
{
    for (QObject *o = w; o; o = o->parent()) {
        if (auto *nav = qobject_cast<Navigator *>(o))
            return nav;
    }
    return nullptr;
}

Navigator *Navigator::rootOf(QObject *w)
{
    Navigator *root = nullptr;
    for (QObject *o = w; o; o = o->parent()) {
        if (auto *nav = qobject_cast<Navigator *>(o))
            root = nav;
    }
    return root;
}

namespace PageRegistry {
namespace {
QHash<QString, Factory> &factories()
{
    static QHash<QString, Factory> map;
    return map;
}
ServiceSlot<Factory> g_unbuiltPage("page of pages not built yet");

const Factory &unbuilt()
{
    return g_unbuiltPage.get();
}
} // namespace

Factory add(const QString &name, Factory factory)
{
    Factory previous = factories().value(name);
    factories().insert(name, std::move(factory));
    return previous;
}

bool contains(const QString &name)
{
    return factories().contains(name);
}

Factory setUnbuilt(Factory factory)
{
    return g_unbuiltPage.set(std::move(factory));
}

QWidget *create(const PageRequest &request)
{
    const auto it = factories().constFind(request.page);
    if (it == factories().constEnd() && unbuilt())
        return unbuilt()(request);
    if (it == factories().constEnd())
        throw std::runtime_error("no screen is registered as " + request.page.toStdString());
    return it.value()(request);
}

} // namespace PageRegistry

void NavigatorService::push(QObject *context, const PageRequest &request)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        nav = m_fallback;
    if (nav)
        nav->push([request] { return request.make ? request.make() : PageRegistry::create(request); });
}

void NavigatorService::replaceAll(QObject *context, const PageRequest &request)
{
    Navigator *nav = Navigator::rootOf(context);
    if (!nav)
        nav = m_fallback;
    if (nav)
        nav->replaceAll([request] { return request.make ? request.make() : PageRegistry::create(request); });
}
