#pragma once

#include <QLineEdit>

// A frameless line edit that shows the row beneath it (KitStyle::seeThroughInput) and is as tall
// as its line of text: the room a style keeps round a line edit's text for its frame is left out,
// as the style sheet that once made the input transparent left it out, so rows keep their layout.
class SeeThroughLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SeeThroughLineEdit(QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    [[nodiscard]] QSize frameAllowance() const;
};
