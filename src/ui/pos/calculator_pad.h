#pragma once

#include <QLineEdit>
#include <QWidget>

class QGridLayout;
class QToolButton;

// The calculator's display: a text field labelled "Amount". Its text is kept from one opening of
// the point of sale to the next (ScreenState::posCalculatorText); nothing else reads it.
class ResultDisplay : public QWidget {
    Q_OBJECT
public:
    explicit ResultDisplay(QWidget *parent = nullptr);
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    // Puts the text into the field and the kept state.
    void setText(const QString &text);

private:
    QLineEdit *m_field;
};

// The 25 keys of the calculator in a 5 x 5 grid of square keys as wide as the pad is given.
class NumberPadCard : public QWidget {
    Q_OBJECT
public:
    explicit NumberPadCard(ResultDisplay *display, QWidget *parent = nullptr);
    // The key of that number (0-24).
    [[nodiscard]] QToolButton *key(int number) const;
    void tap(int number);

    // The pad's width; its height follows.
    void setPadWidth(int width);
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

private:
    ResultDisplay *m_display;
    QGridLayout *m_grid;
};
