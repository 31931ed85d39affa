#include "ui/shell/page_transition.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace PageTransition {

namespace {
constexpr int kDurationMs = 250;
// The name of a running fade's animation, a direct child of its page.
const char *const kFadeName = "pageFadeUpwards";
} // namespace

void fadeUpwards(QWidget *page)
{
    if (!page || !page->isVisible() || page->graphicsEffect())
        return;
    auto *opacity = new QGraphicsOpacityEffect(page);
    opacity->setOpacity(0.0);
    page->setGraphicsEffect(opacity);

    const QPoint home = page->pos();
    auto *group = new QParallelAnimationGroup(page);
    group->setObjectName(QLatin1String(kFadeName));
    auto *fade = new QPropertyAnimation(opacity, "opacity", group);
    fade->setDuration(kDurationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    auto *rise = new QPropertyAnimation(page, "pos", group);
    rise->setDuration(kDurationMs);
    rise->setStartValue(home + QPoint(0, page->height() / 4));
    rise->setEndValue(home);
    rise->setEasingCurve(QEasingCurve::OutCubic);

    // The effect goes when the animation ends so the page paints without an extra layer.
    QPointer<QWidget> guard(page);
    QObject::connect(group, &QAbstractAnimation::finished, page, [guard, home] {
        if (!guard)
            return;
        guard->move(home);
        guard->setGraphicsEffect(nullptr);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void settle(QWidget *inside)
{
    for (QWidget *page = inside; page; page = page->parentWidget()) {
        auto *group = page->findChild<QParallelAnimationGroup *>(QLatin1String(kFadeName), Qt::FindDirectChildrenOnly);
        if (group && group->state() == QAbstractAnimation::Running) {
            // The end of the animation: its last values, then its finished handler (home, no effect).
            group->setCurrentTime(group->totalDuration());
            return;
        }
    }
}

} // namespace PageTransition
