#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

// What a tile's tap hands to its operation: the choice of a menu tile, or the data of a tile with
// its own operation.
struct RoundedBoxTap {
    std::optional<ButtonActionType> buttonActionType;
    std::optional<Value> data;
};

struct RoundedBoxOptions {
    QString icon; // Material icon name
    QString label;
    std::optional<QString> secondLine;
    std::optional<QString> thirdLine;
    std::function<QCoro::Task<>(RoundedBoxTap)> callBack;
    std::optional<Value> data;
    std::optional<int> index; // colour index
    RoundedBoxDisplayType displayType = RoundedBoxDisplayType::simple;
};

// The bordered icon tile of menus and products.
class RoundedBox : public QFrame {
    Q_OBJECT
public:
    explicit RoundedBox(RoundedBoxOptions options, QWidget *parent = nullptr);
    // A tap on the tile; a choice from the menu of a tile with menu.
    QCoro::Task<> tap();
    QCoro::Task<> choose(ButtonActionType choice);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    RoundedBoxOptions m_options;
    QColor m_color;
    QColor m_border;
};

// A titled panel: a white box with a light title strip over its content.
class PanelBox : public QFrame {
    Q_OBJECT
public:
    PanelBox(int width, const QString &title, QWidget *content, Qt::Alignment titleAlign = Qt::AlignRight,
             QWidget *parent = nullptr);
};

// A coloured action button with an optional confirmation and a busy state. While busy it shows a
// spinner and ignores taps; a failed action ends the busy state and says why.
class PanelButton : public QFrame {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<std::optional<QString>>()>;
    PanelButton(const QString &label, Action action, int width, bool askConfirmation = false,
                std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QColor buttonColor() const { return m_color; }
    QCoro::Task<> tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setBusy(bool busy);

    QString m_label;
    Action m_action;
    bool m_ask;
    QColor m_color;
    bool m_busy = false;
    QStackedWidget *m_face;
};

// A compact expandable section. Its expanded state is kept for the page it stands on, under
// its key, so a section rebuilt on the same page keeps it.
class ZanExpansionTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString key; // names the section in the page's state
        int headerHeight = 32;
        QWidget *title = nullptr;
        std::function<void(bool)> onExpansionChanged;
        QList<QWidget *> children;
        // Children made when the section first opens, after `children`: a closed section whose
        // body is large (a line's every field) costs nothing until the user opens it.
        std::function<QList<QWidget *>()> makeChildren;
        bool initiallyExpanded = false;
        QMargins childrenPadding;
    };
    explicit ZanExpansionTile(Options options, QWidget *parent = nullptr);
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    void toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyExpanded(bool animate);
    void makeLaterChildren();

    Options m_options;
    bool m_expanded;
    bool m_restored = false;
    QWidget *m_header;
    QLabel *m_arrow;
    QWidget *m_body;
    QVariantAnimation *m_controller;
};

// Types hint texts one after the other, a character a frame, in white on a panel whose colour
// drifts slowly between blue-grey and deep purple. Each message stays for its 15 seconds.
class AnimatedMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr int messageSeconds = 15;
    AnimatedMessage(QStringList messages, int height, QWidget *parent = nullptr);

    [[nodiscard]] int characterCount() const { return m_characterCount; }
    [[nodiscard]] int messageIndex() const { return m_messageIndex; }
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QColor currentColor() const;
    // One displayed frame at the given time in milliseconds since the view started; the view's
    // own timer calls it, tests drive it with their own clock.
    void frame(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_messages;
    int m_height;
    int m_characterCount = 1;
    int m_messageIndex = 0;
    qint64 m_messageStart = 0;
    qint64 m_elapsed = 0;
};
