#pragma once

#include "core/foundation/enums.h"
#include "core/shell/device_details.h"

#include <QCoro/QCoroTask>
#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

class ElidingLabel;
class EntityDefinition;
class MenuPath;

// The menu values a list row hands to the menu-tap dispatcher.
struct NavigationTapValues {
    std::optional<int> index;
    QString uriPath;
    std::optional<QString> module;
    std::optional<EntityType> entityType;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<MenuPath> menuPath;
    std::optional<bool> isCloud;
};

// One row of the drawer and of every list of menu elements: an icon, a caption and a trailing
// arrow, three font sizes high, with a thin line under it. A tap runs onTap with the row as the
// context: with the row's menu values, or with none when simpleTap is set, whatever values are set.
class NavigationListTile : public QFrame {
    Q_OBJECT
public:
    using OnTap = std::function<QCoro::Task<>(QObject *context, std::optional<NavigationTapValues> values)>;

    struct Options {
        std::optional<QString> label; // absent: the capitalised words of uriPath
        QString icon;                 // Material icon name; empty: no icon
        OnTap onTap;                  // absent: a tap does nothing
        QString uriPath;
        std::optional<bool> isCloud;
        std::optional<QString> module;
        std::optional<int> index;
        std::optional<EntityType> entityType;
        bool simpleTap = false;
        std::shared_ptr<EntityDefinition> entityDefinition;
        std::shared_ptr<MenuPath> menuPath;
        std::optional<TextStyle> textStyle; // absent: the normal text style
        QWidget *trailing = nullptr;        // absent: a right arrow; the row takes ownership
    };

    explicit NavigationListTile(Options options, QWidget *parent = nullptr);

    [[nodiscard]] QString caption() const;
    [[nodiscard]] const Options &options() const { return m_options; }
    // What a tap does; completes when onTap has.
    QCoro::Task<> tap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setPressed(bool pressed);

    Options m_options;
    ElidingLabel *m_caption;
    bool m_pressed = false;
};
