#pragma once

#include "core/foundation/enums.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;
class QVariantAnimation;

// One button of a flow menu: pressing it calls onPressed with the argument.
struct FlowMenuItem {
    QString icon; // Material icon name
    QString tooltip;
    std::function<void(const QString &)> onPressed;
    QString argument;
};

namespace FlowMenuGeometry {

// Where child i of the menu lies, relative to the menu's corner, at animation value t (0 folded,
// 1 unfolded), for a child of height childHeight. Right (and unset) fans out by a tenth of the
// screen height per child (deviceUnitHeight x 100); the other positions by the child's height
// and 10. Folded, every child lies at 10 on both axes.
[[nodiscard]] QPointF offset(ElementPosition position, int index, double childHeight, double t,
                             double deviceUnitHeight);

} // namespace FlowMenuGeometry

// A fan of round icon buttons that unfolds from one corner in 250 ms and folds back. The last
// pressed item is highlighted in amber; the item whose icon is "menu" only folds and unfolds.
// Later items lie over earlier ones, so the menu item comes last.
class FlowMenu : public QWidget {
    Q_OBJECT
public:
    static inline const QString menuIcon = QStringLiteral("menu");

    explicit FlowMenu(QList<FlowMenuItem> items, std::optional<ElementPosition> position = std::nullopt,
                      QWidget *parent = nullptr);

    [[nodiscard]] ElementPosition position() const { return m_position; }
    [[nodiscard]] const QString &selectedIcon() const { return m_selectedIcon; }
    // The animation's value: 0 folded, 1 unfolded.
    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] QVariantAnimation *animation() const { return m_animation; }
    [[nodiscard]] QToolButton *button(int index) const { return m_buttons.value(index); }
    // Pressing item index, as a tap on its button does.
    void press(int index);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();
    void restyleButtons();
    // The offset of the unfolded fan's far corner, so that fans upwards and leftwards stay inside.
    [[nodiscard]] QPointF origin() const;

    QList<FlowMenuItem> m_items;
    ElementPosition m_position;
    QString m_selectedIcon = menuIcon;
    double m_value = 0;
    QVariantAnimation *m_animation;
    QList<QToolButton *> m_buttons;
};
