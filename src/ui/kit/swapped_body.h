#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

// The body of a screen that shows one view per state of its controller (waiting, content, error):
// each new view takes the place of the one before, which is deleted.
class SwappedBody : public QWidget {
    Q_OBJECT
public:
    explicit SwappedBody(QWidget *parent = nullptr);

    // Shows next (the body takes ownership) and drops the view shown before.
    void showView(QWidget *next);
    [[nodiscard]] QWidget *current() const { return m_current; }

private:
    QStackedLayout *m_stack;
    QPointer<QWidget> m_current;
};
