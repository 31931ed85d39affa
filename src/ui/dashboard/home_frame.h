#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppBar;
class AppInstance;
class Page;

// The frame the tabbed home screens share: a title bar on the header colour with the drawer
// button and the given actions, the body, and the window dock below.
namespace HomeFrame {

// "ZanDoro Pontum " and the instance's name (empty without an instance).
[[nodiscard]] QString titleFor(const std::shared_ptr<AppInstance> &instance);
[[nodiscard]] AppBar *titleBar(const QString &title);
// A page named name: title bar (with the drawer button and actions), body, and the dock when asked.
[[nodiscard]] Page *page(const QString &name, AppBar *bar, QWidget *body, bool withDock);

} // namespace HomeFrame

// A body that is built for the window's width and built again when the width crosses one of the
// layout thresholds (400, 600, 900), as the screens' layouts change there.
class ResponsiveArea : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(double width)>;
    explicit ResponsiveArea(Builder builder, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *content() const { return m_content; }
    // Builds the content again for the current width.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] double currentWidth() const;
    static int bucketOf(double width);

    Builder m_builder;
    QWidget *m_content = nullptr;
    int m_bucket = -1;
};
