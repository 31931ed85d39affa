#pragma once

#include <QColor>
#include <QFrame>

class QHBoxLayout;
class QLabel;
class ElidingLabel;
class QToolButton;

// The title bar of a page: a coloured band with a title, an optional back button (shown by the
// navigator when there is a page to go back to) and room for actions on the right.
class AppBar : public QFrame {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QColor background, QColor foreground, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    // A title made of controls (the screen title with its dashboard and restart buttons, a search
    // field) in place of the text. Replaces the one before. A title that brings its own back arrow
    // hides the bar's.
    void setTitleWidget(QWidget *title, bool bringsBackArrow = true);
    [[nodiscard]] QWidget *titleWidget() const { return m_titleWidget; }
    [[nodiscard]] QColor background() const { return m_background; }
    void setBackVisible(bool visible);
    void addAction(QWidget *action);

Q_SIGNALS:
    void backRequested();

private:
    QColor m_background;
    ElidingLabel *m_title;
    QToolButton *m_back;
    QHBoxLayout *m_actions;
    QWidget *m_titleWidget = nullptr;
    bool m_titleBringsBack = false;
};

// A page with its own title bar over a body. Notices (bottom sheets, snack bars) attach to the
// nearest Page above the widget that raises them.
class Page : public QWidget {
    Q_OBJECT
public:
    // Without an app bar when appBar is null. The page takes ownership of both widgets.
    Page(AppBar *appBar, QWidget *body, QWidget *parent = nullptr);

    [[nodiscard]] AppBar *appBar() const { return m_appBar; }
    [[nodiscard]] QWidget *body() const { return m_body; }

    // The nearest Page that holds w (w itself when it is one), or null.
    [[nodiscard]] static Page *of(QWidget *w);

Q_SIGNALS:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AppBar *m_appBar;
    QWidget *m_body;
};
