#pragma once

#include "core/shell/device_details.h"

#include <QApplication>
#include <QSize>
#include <QWidget>

#include <memory>

// Shows the test window at that size (made on the first call, with the light page background the
// screenshots expect) and hands the size to DeviceDetails, which the widgets read for their layout.
inline void showTestWindow(std::unique_ptr<QWidget> &window, QSize size)
{
    if (!window) {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("testWindow"));
        window->setStyleSheet(QStringLiteral("#testWindow { background: #FAFAFA; }"));
    }
    window->resize(size);
    window->show();
    DeviceDetails::setAll(QSizeF(size));
    QApplication::processEvents();
}
