#pragma once

#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "support/printers.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/test_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A shown window of a chosen size whose metrics the kit reads, with helpers to find and press
// the widgets of the dialogs opened over it.
class KitWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        resizeWindow(QSize(1280, 800));
    }
    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        GlobalStates::reset();
    }

    void resizeWindow(QSize size) { showTestWindow(window, size); }

    [[nodiscard]] QList<DialogOverlay *> dialogs() const { return DialogOverlay::openOn(window.get()); }
    [[nodiscard]] DialogOverlay *topDialog() const
    {
        const auto open = dialogs();
        return open.isEmpty() ? nullptr : open.last();
    }
    template <class T = QWidget>
    [[nodiscard]] T *find(const QString &key) const
    {
        const auto open = dialogs();
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (T *w = (*it)->findChild<T *>(key))
                return w;
        return window->findChild<T *>(key);
    }
    void press(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A click on the dimmed area beside the top dialog's panel.
    void tapOutside()
    {
        DialogOverlay *top = topDialog();
        ASSERT_TRUE(top);
        QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(2, 2));
    }
    void pressBack()
    {
        DialogOverlay *top = topDialog();
        ASSERT_TRUE(top);
        QTest::keyClick(top, Qt::Key_Escape);
    }
    // Saves the window (and what lies over it) under build/screenshots for a look.
    void grab(const QString &name) const
    {
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral("screenshots"));
        window->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
    // Runs grab at the desktop and the phone size, rebuilding the scene each time.
    template <class Build>
    void grabBothSizes(const QString &name, Build build)
    {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            resizeWindow(size);
            auto keep = build();
            grab(name + QStringLiteral("_") + QString::number(size.width()));
            for (DialogOverlay *d : dialogs())
                d->finish();
            QApplication::processEvents();
        }
        resizeWindow(QSize(1280, 800));
    }

    std::unique_ptr<QWidget> window;
};
