#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>

#include <functional>

// Runs the event loop until the condition holds or `ms` pass; false when the time ran out. Each
// round also deletes what was handed to deleteLater(), which processEvents() alone leaves
// waiting, so a closed page or dialog is really gone when the condition looks at it.
inline bool runEventsUntil(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
