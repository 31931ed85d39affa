#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class AppBar;
class QFrame;

// A page-filling card with an icon (or a spinner, or any top view) and a message, shown where a
// list, dashboard or chart has nothing to show.
struct FullPageCardOptions {
    std::optional<QString> message;
    std::optional<QString> icon;  // a Material icon name
    QWidget *topChild = nullptr;  // shown instead of the icon; the card takes ownership
    std::optional<QColor> color;  // else the indexed colour of colorIndex
    std::optional<int> colorIndex; // else one of the first eight indexed colours at random
    bool withoutBackground = false;
};

class FullPageCard : public QWidget {
    Q_OBJECT
public:
    explicit FullPageCard(FullPageCardOptions options, QWidget *parent = nullptr);

    [[nodiscard]] QColor cardColor() const { return m_cardColor; }
    [[nodiscard]] bool withoutBackground() const { return m_withoutBackground; }

    // The top part: topChild, else a spinner (stroke 20) without an icon, else the icon.
    [[nodiscard]] QWidget *topWidget(const QColor &color);
    // The message part: an empty box of width 0 without a message.
    [[nodiscard]] QWidget *getMessageWidget(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The least width a card asks of its page: narrower than any phone's.
    static constexpr int kNarrowest = 160;
    // The message box's width in a window of that width.
    [[nodiscard]] static int boxWidth(double windowWidth);

    FullPageCardOptions m_options;
    QFrame *m_box = nullptr;
    QColor m_cardColor;
    bool m_withoutBackground;
};

// A page whose title bar (the header background, 5 x the base font size high) shows the title, or
// "ZanDoro Pontum" when the title holds nothing usable, over a FullPageCard.
class FullPageCardWithScaffold : public QWidget {
    Q_OBJECT
public:
    FullPageCardWithScaffold(std::optional<QString> title, FullPageCardOptions options, QWidget *parent = nullptr);

    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] FullPageCard *card() const { return m_card; }

private:
    AppBar *m_appBar;
    FullPageCard *m_card;
};
