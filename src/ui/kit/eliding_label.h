#pragma once

#include <QLabel>

#include <array>

// A label that wraps its text onto at most a given number of lines (a word longer than a line is
// broken inside) and, when the text needs more, ends the last line with "…" instead of cutting it
// off mid-line; the whole text is then its tooltip. text() is always the whole text. Its height
// follows its width, so a layout gives it the lines its text takes.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(const QString &text = QString(), int maxLines = 2, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    [[nodiscard]] QString fullText() const { return m_fullText; }
    [[nodiscard]] bool isElided() const { return m_elided; }
    // The lines as drawn at the label's present width.
    [[nodiscard]] QStringList shownLines() const { return m_lines; }
    [[nodiscard]] int maxLines() const { return m_maxLines; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The text as shown in the given width: whole lines, the last one elided when more is left.
    [[nodiscard]] static QStringList linesFor(const QString &text, const QFont &font, int width, int maxLines,
                                              bool *elided = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The text as laid out at one width. A layout asks the same widths again and again (size
    // hints, height for width, resize): each is worked out once until the text or font changes.
    struct LaidOut {
        int width = -1;
        QStringList lines;
        bool elided = false;
    };
    const LaidOut &laidOutAt(int textWidth) const;
    void forgetLayouts();
    void relayout();
    [[nodiscard]] int textWidth(int width) const;
    [[nodiscard]] int naturalWidth() const;

    mutable std::array<LaidOut, 3> m_laidOut;
    mutable int m_nextLaidOut = 0;
    mutable int m_naturalWidth = -1;
    QString m_fullText;
    QStringList m_lines;
    int m_maxLines;
    bool m_elided = false;
};
