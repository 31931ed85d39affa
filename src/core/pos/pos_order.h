#pragma once

#include "core/foundation/text_controller.h"
#include "core/foundation/value.h"
#include "core/pos/pos_money.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

class PosProduct;

// An order step that could not be done; the text is for the cashier.
class PosOrderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of the order on the screen. The texts are what the line was made with; the controllers
// hold what the cashier edits, and the order reads its total and its saved rows from them.
class OrderLine {
public:
    // The columns of a receipt row the edit rule knows.
    enum class Column { product = 1, quantity = 2, price = 3, amount = 5 };

    OrderLine(QString product, QString uom, QString price, QString discount, QString amount, QString quantity);
    OrderLine(const OrderLine &) = delete;
    OrderLine &operator=(const OrderLine &) = delete;

    QString product;
    QString uom;
    QString price;
    QString discount;
    QString amount;
    QString quantity;

    TextController productController;
    TextController uomController;
    TextController priceController;
    TextController discountController;
    TextController amountController;
    TextController quantityController;
    TextController itemIdController; // the item id a saved line carries; no screen fills it
    // The description of the product the line was made for; a line saved with another product
    // typed in carries none (the code alone does not tell it).
    QString description;

    // The receipt's column heads.
    [[nodiscard]] static std::shared_ptr<OrderLine> heading();

    // A line's amount is written with three decimals.
    static constexpr int kAmountDecimals = 3;

    // The rule run after the cashier changed the quantity or the price to `text`: a number makes
    // the amount quantity x price with three decimals; a number still being typed ("-", ".")
    // stays and the amount is "0"; anything else (the empty text too) puts "0" in that field and
    // in the amount. Other columns change nothing.
    void updateAllAmounts(const QString &text, Column column);
    // Run when the cashier leaves the quantity or price field: the quantity is kept as its plain
    // number ("03" is 3; an unfinished "-" is 0), a price as typed (an unfinished one is 0), and
    // the amount follows with three decimals. A number past the range stays as typed and leaves
    // the amount empty, for Save to refuse by its line; it never becomes 0.
    void finishEditing(Column column);

    // price x quantity of the controllers' texts; a text that is no number counts 0.
    [[nodiscard]] Money lineTotal() const;

    // The row of pos_order_line for this line under the given header (tracking columns as
    // given). quantity, unit_price and line_price are fixed-point texts with four decimals
    // ("2.5000"), exact whatever their size; rows stored before as numbers read the same.
    [[nodiscard]] Value toPosOrderLine(qint64 headerId, const QString &user, const QString &time) const;
};

// What a save answered: whether the order was written, and the text for the cashier.
struct PosSaveAnswer {
    bool saved = false;
    QString message;
    friend bool operator==(const PosSaveAnswer &, const PosSaveAnswer &) = default;
};

// The order being taken at the counter: its lines, their count and the total shown with four
// decimals. Owned by the point-of-sale page; only the UI thread uses it.
class PosOrder : public QObject {
    Q_OBJECT
public:
    explicit PosOrder(QObject *parent = nullptr);

    static inline const QString kHeaderPath = QStringLiteral("pos_order_header");
    static inline const QString kLinePath = QStringLiteral("pos_order_line");
    static inline const QString kNoMenuPath = QStringLiteral("Unable to save the order as menu path not found");
    static inline const QString kSaved = QStringLiteral("Order is successfully saved. Order id ");
    // Followed by the line number and kBlankLineEnd.
    static inline const QString kBlankLine = QStringLiteral("Line ");
    static inline const QString kBlankLineEnd =
        QStringLiteral(" has no product and a price of 0, so the order was not saved. Enter its product and price, or delete the line.");
    // Followed by the line number, its product and price, and kPriceNoAmountEnd.
    static inline const QString kPriceNoAmount = QStringLiteral("The order was not saved: the price of line ");
    static inline const QString kPriceNoAmountEnd = QStringLiteral(" is not an amount. Enter its price, or delete the line.");
    // Followed by the line number, its product and the typed number, and kPastRangeEnd.
    static inline const QString kQuantityPastRange = QStringLiteral("The order was not saved: the quantity of line ");
    static inline const QString kPricePastRange = QStringLiteral("The order was not saved: the price of line ");
    static inline const QString kPastRangeEnd =
        QStringLiteral(" is more than an amount can hold. Correct it, or delete the line.");
    // Followed by the line number, its product, and kLineTooLargeEnd.
    static inline const QString kLineTooLarge = QStringLiteral("The order was not saved: the amount of line ");
    static inline const QString kLineTooLargeEnd =
        QStringLiteral(" is more than a sale can hold. Correct its price or quantity, or delete the line.");
    // Followed by the line number, its product, and kTotalTooLargeEnd.
    static inline const QString kTotalTooLarge = QStringLiteral("The order was not saved: its total from line ");
    static inline const QString kTotalTooLargeEnd =
        QStringLiteral(" on is more than a sale can hold. Correct the lines, or save them as orders of their own.");

    [[nodiscard]] const QList<std::shared_ptr<OrderLine>> &orderLines() const { return m_lines; }
    [[nodiscard]] int lineCount() const { return static_cast<int>(m_lines.size()); }
    // The total as the receipt shows it: "0" before the first line, then with four decimals.
    [[nodiscard]] TextController &totalAmountController() { return m_total; }

    // A line of one unit at the list price, its amount written with three decimals as every line's
    // is. Throws PosOrderError when the product has no item number, unit of measure or list price;
    // the order is then unchanged.
    void addNewItemToOrderLine(const PosProduct &product);
    // A line of a blank product: no item number, unit "Ea", price 0.
    void addNewBlankItemToOrderLine();
    // Removes the line at the position (0-based); a position outside the order changes nothing.
    void removeLine(int index);
    // Sum of price x quantity over the lines, from the controllers.
    [[nodiscard]] Money totalAmount() const;
    // Writes the total into its controller with four decimals.
    static constexpr int kTotalDecimals = 4;
    void refreshTotal();
    // Empties the order; answers "No of lines removed : " and the number of lines it had.
    QString posResetToANewOrder();

    // Writes the order as one pos_order_header row and one pos_order_line row per line, all in
    // one transaction, through the local menu paths of those two tables. Only a complete write
    // empties the order; a missing menu path or a failed write answers a failure, writes nothing
    // and keeps every line. An order with no lines, or with a line that has neither a product nor
    // a price, is no sale: it is refused with the reason, nothing is written and the order stays.
    // So is an order with a line whose amount, or whose running total, the amount type cannot
    // hold (Money's range): the refusal names the line, never a clamped amount saved.
    [[nodiscard]] QCoro::Task<PosSaveAnswer> saveOrder();

Q_SIGNALS:
    // The lines were added, removed or replaced; count is the new number of lines.
    void linesChanged(int count);

private:
    void append(std::shared_ptr<OrderLine> line);

    QList<std::shared_ptr<OrderLine>> m_lines;
    TextController m_total{QStringLiteral("0")};
};
