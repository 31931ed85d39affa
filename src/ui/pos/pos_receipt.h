#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <memory>

struct CategoryData;
class OrderLine;
class PanelButton;
class PosOrder;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TextController;

// One row of the receipt: item number, quantity, price and amount of a line, each editable. A
// changed quantity or price runs the line's amount rule and shows the total again. Number 0 is
// the row of column heads, which is read only and has no delete button.
class PosOrderLineRow : public QFrame {
    Q_OBJECT
public:
    PosOrderLineRow(PosOrder *order, std::shared_ptr<OrderLine> line, int lineNumber, QWidget *parent = nullptr);
    [[nodiscard]] QLineEdit *field(int column) const;
    [[nodiscard]] QToolButton *deleteButton() const { return m_delete; }
    [[nodiscard]] const std::shared_ptr<OrderLine> &line() const { return m_line; }
    [[nodiscard]] int lineNumber() const { return m_lineNumber; }

private:
    QLineEdit *addField(TextController &controller, int column, int widthUnits);

    QPointer<PosOrder> m_order;
    std::shared_ptr<OrderLine> m_line;
    int m_lineNumber;
    QToolButton *m_delete = nullptr;
};

// The receipt: the total, the column heads and one row per order line. When the order's lines
// change, the rows that still show their line at their place stay; only the rows from the first
// line that differs on are made again (a tap adds a line at the end: one row made, not all).
class PaymentReceipt : public QWidget {
    Q_OBJECT
public:
    explicit PaymentReceipt(PosOrder *order, QWidget *parent = nullptr);
    [[nodiscard]] QLineEdit *total() const { return m_total; }
    [[nodiscard]] QList<PosOrderLineRow *> rows() const;
    // The height of the list of lines (the receipt grows no taller).
    void setLinesHeight(int height);

private:
    void rebuild();

    PosOrder *m_order;
    std::shared_ptr<OrderLine> m_heading;
    QLineEdit *m_total;
    QWidget *m_lines;
    QVBoxLayout *m_linesLayout;
    QScrollArea *m_scroll;
};

// The order buttons: Save, Cancel (asks first) and New Line. Print and the two spare buttons do
// nothing yet and are shown disabled, saying so.
class OrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderPanel(PosOrder *order, QWidget *parent = nullptr);
    [[nodiscard]] PanelButton *button(const QString &label) const;

    static inline const QString kNotAvailable = QStringLiteral("Not available yet");
};

// The scan field: a typed or scanned item number, matched exactly (letter case and surrounding
// blanks aside) against the catalogue, adds one unit of that product. The camera button reads a
// barcode through the app's scanner.
class PosScan : public QWidget {
    Q_OBJECT
public:
    explicit PosScan(PosOrder *order, QWidget *parent = nullptr);
    void setCatalogue(std::shared_ptr<const CategoryData> catalogue) { m_catalogue = std::move(catalogue); }
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QToolButton *scanButton() const { return m_scan; }

    // Adds the product whose item number is the text, or says none was found.
    void submit(const QString &text);

    static inline const QString kNoItem = QStringLiteral("No items found. Check the scan or refresh item list");
    static inline const QString kNoItemTitle = QStringLiteral("Invalid entry");

private:
    PosOrder *m_order;
    std::shared_ptr<const CategoryData> m_catalogue;
    QLineEdit *m_field;
    QToolButton *m_scan;
};
