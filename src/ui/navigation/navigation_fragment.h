#pragma once

#include "core/foundation/enums.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;
class WrapLayout;

// A set of navigation views (menu entries, favourites) in a wrap: square tiles in the grid look
// (`box`), wide rows in the list look, with a button at the top right that switches between them.
class NavigationFragment : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<MenuElementType> elementType; // the starting look; absent draws the grid
        QString title;                              // handed back when the look changes
        QList<QWidget *> views;                     // the fragment takes ownership
        // Answers the views of the new look; the fragment shows them at once.
        std::function<QList<QWidget *>(MenuElementType look)> onPress;
        // Set by an owner that builds the views itself (a module screen): told the title and the
        // new look, it hands the new views over with setViews.
        std::function<void(const QString &title, MenuElementType look)> onOwnerPress;
        std::optional<double> width; // absent: the screen width less 300
    };

    explicit NavigationFragment(Options options, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<MenuElementType> elementType() const { return m_elementType; }
    [[nodiscard]] QToolButton *toggleButton() const { return m_toggle; }
    [[nodiscard]] QList<QWidget *> views() const;
    // Replaces the views (deleting the old ones) and draws them in the current look.
    void setViews(QList<QWidget *> views);
    // What the toggle button does.
    void toggle();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();
    [[nodiscard]] int wrapWidth() const;

    Options m_options;
    std::optional<MenuElementType> m_elementType;
    QList<QPointer<QWidget>> m_views;
    QWidget *m_area;
    WrapLayout *m_wrap;
    QToolButton *m_toggle;
};
