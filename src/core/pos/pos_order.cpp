/*
 * Holds the lines of a point-of-sale order, keeps their amounts and the total in step with what is
 * typed, and writes the order to the database. Each line keeps its values as texts in controllers,
 * and Money turns them into numbers when an amount, a total or a row is needed. Changes to the
 * list refresh the total before linesChanged is emitted. Saving checks the lines first, then looks
 * up the two tables, and writes header and lines in one transaction, the header first because each
 * line row carries its id.
 */
#include "core/pos/pos_order.h"

#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/db/timestamp_text.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/pos/pos_product.h"
#include "core/session/settings_state.h"
#include "core/shell/session_log.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcPosOrder, "pontum.pos.order")

namespace {

const QString kPosHeaderLogUrl = QStringLiteral("po_order_header");
const QString kPosLineLogUrl = QStringLiteral("po_order_line");

Value posTextOrNull(const QString &text) { return text.isEmpty() ? Value() : value::fromQString(text); }

// The table a local menu path writes into.
QString posTableOf(const MenuPath &menuPath)
{
    return menuPath.entityDefinition ? menuPath.entityDefinition->getTableName() : QString();
}

// Builds the header row. saveOrder reads the order's id from the result of the write, not from the
// -1 set here. A terminal id of 0 or less is stored as null.
Value posHeaderRow(int terminalId, const QString &time)
{
    Value row = Value::object();
    row["id"] = -1;
    for (const char *column : {"inv_org_id", "pos_store_id"})
        row[column] = nullptr;
    row["pos_terminal_id"] = terminalId > 0 ? Value(terminalId) : Value();
    for (const char *column : {"pos_customer_id", "pos_loyalty_card_id", "customer_phone", "customer_email",
                               "customer_address", "employee_name", "employee_id", "comment"})
        row[column] = nullptr;
    row["created_by"] = "unKnown";
    row["creation_date"] = toStd(time);
    row["last_updated_by"] = "unKnown";
    row["last_update_date"] = toStd(time);
    return row;
}

// A number typed so far that is not one yet: a sign before its digits, a point before its decimals.
bool isNumberInProgress(const QString &text)
{
    static const QStringList starts{QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("."), QStringLiteral("-."),
                                    QStringLiteral("+.")};
    return starts.contains(text.trimmed());
}

// A number as Money reads one, whether or not it lies within its range ("1e40" is one, "1,5" not).
bool isDecimalText(const QString &text)
{
    // Together with Money::parse this separates two failures: "1e40" matches here yet parse gives
    // nothing, so it is past the range, while "call us" satisfies neither and is no amount. "5."
    // and ".5" match, a lone "." does not.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    return number.match(text.trimmed()).hasMatch();
}

std::string posErrorOf(const Value &result)
{
    const Value *error = value::find(result, "error");
    if (!error)
        return {};
    return error->is_string() ? error->get<std::string>() : error->dump();
}

} // namespace

OrderLine::OrderLine(QString product, QString uom, QString price, QString discount, QString amount, QString quantity)
    : product(std::move(product))
    , uom(std::move(uom))
    , price(std::move(price))
    , discount(std::move(discount))
    , amount(std::move(amount))
    , quantity(std::move(quantity))
    , productController(this->product)
    , uomController(this->uom)
    , priceController(this->price)
    , discountController(this->discount)
    , amountController(this->amount)
    , quantityController(this->quantity)
{
}

std::shared_ptr<OrderLine> OrderLine::heading()
{
    return std::make_shared<OrderLine>(QStringLiteral("Product"), QStringLiteral("UOM"), QStringLiteral("Price"),
                                       QStringLiteral("Discount"), QStringLiteral("Amount"), QStringLiteral("Qty"));
}

// Recomputes the amount while a quantity or price is being typed: the given text is one factor,
// the other is read from its own field. A quantity "3" with price "2.5" gives 7.500. Other columns
// do not enter the amount and are ignored.
void OrderLine::updateAllAmounts(const QString &text, Column column)
{
    if (column != Column::quantity && column != Column::price)
        return;
    // Putting "0" in place of a number still being typed would turn "-3" into "03": it stays as
    // typed and counts 0 until it is complete.
    if (isNumberInProgress(text)) {
        amount = QStringLiteral("0");
        amountController.setText(amount);
        return;
    }
    if (CommonUtils::isNumeric(text)) {
        const std::optional<Money> n = Money::parse(text);
        // A text that isNumeric accepts but Money cannot hold leaves the field and the amount as
        // they are until finishEditing settles them.
        if (!n)
            return;
        const QString &otherText = column == Column::quantity ? priceController.text() : quantityController.text();
        const std::optional<Money> other = Money::parse(otherText);
        if (!other)
            return;
        amount = (*n * *other).toText(kAmountDecimals);
        amountController.setText(amount);
        return;
    }
    if (column == Column::quantity) {
        quantity = QStringLiteral("0");
        quantityController.setText(quantity);
    } else {
        price = QStringLiteral("0");
        priceController.setText(price);
    }
    amount = QStringLiteral("0");
    amountController.setText(amount);
}

// Settles a field once its editing ends. The field is corrected first and both factors are then
// read back from the controllers, so the amount follows the corrected text.
void OrderLine::finishEditing(Column column)
{
    TextController *field = nullptr;
    if (column == Column::quantity)
        field = &quantityController;
    else if (column == Column::price)
        field = &priceController;
    else
        return;
    const QString text = field->text();
    const std::optional<Money> typed = Money::parse(text);
    if (typed) {
        // A quantity is kept as its plain number ("03" is 3); a price as typed.
        if (column == Column::quantity)
            field->setText(typed->plainText());
    } else if (!isDecimalText(text)) {
        field->setText(QStringLiteral("0")); // left unfinished ("-", ".")
    }
    // A number past the range stays as typed: Save names its line instead of selling it for 0.
    const std::optional<Money> price = Money::parse(priceController.text());
    const std::optional<Money> quantity = Money::parse(quantityController.text());
    const std::optional<Money> total = price && quantity ? price->checkedTimes(*quantity) : std::nullopt;
    // The range can be passed in three ways: by the price, by the quantity, or only by their
    // product. A price of 100000000000000 and a quantity of 10 each fit, but their product needs
    // 10^19 units, more than 64 bits hold.
    const bool pastRange = (!price && isDecimalText(priceController.text())) || (!quantity && isDecimalText(quantityController.text()))
        || (price && quantity && !total);
    // lineTotal would count an unreadable factor as 0 and clamp a product that is too large, so
    // the amount is blanked instead of showing either.
    amount = pastRange ? QString() : lineTotal().toText(kAmountDecimals);
    amountController.setText(amount);
}

Money OrderLine::lineTotal() const
{
    // An unreadable price or quantity counts 0 and the product saturates; code that must not
    // accept this checks with Money::parse and checkedTimes first.
    return Money::parseOrZero(priceController.text()) * Money::parseOrZero(quantityController.text());
}

// Builds the row from what the controllers hold at the time of the call. The header must already
// be written, as headerId links the line to it.
Value OrderLine::toPosOrderLine(qint64 headerId, const QString &user, const QString &time) const
{
    Value row = Value::object();
    row["id"] = -1;
    row["pos_order_header_id"] = headerId;
    const std::optional<qint64> itemId = CommonUtils::getInt(itemIdController.text());
    row["inv_item_master_id"] = itemId ? Value(*itemId) : Value();
    row["product_name"] = toStd(productController.text());
    // The product's own description, while the line still holds that product.
    row["product_description"] = !description.isEmpty() && productController.text() == product ? Value(toStd(description)) : Value();
    row["uom_code"] = toStd(uomController.text());
    // Kept in fixed point as text, as the line price is: a double would keep 15 digits.
    row["unit_price"] = toStd(Money::parseOrZero(priceController.text()).toText(4));
    row["discount"] = posTextOrNull(discountController.text());
    // Kept in fixed point, so the stored lines add up to the order's total exactly.
    row["line_price"] = toStd(lineTotal().toText(4));
    row["quantity"] = toStd(Money::parseOrZero(quantityController.text()).toText(4));
    row["comment"] = nullptr;
    row["created_by"] = toStd(user);
    row["creation_date"] = toStd(time);
    row["last_updated_by"] = toStd(user);
    row["last_update_date"] = toStd(time);
    return row;
}

PosOrder::PosOrder(QObject *parent) : QObject(parent) {}

// The total is set before the signal, so a receiver that reads it finds the new line counted;
// removeLine and the reset keep the same order.
void PosOrder::append(std::shared_ptr<OrderLine> line)
{
    m_lines.append(std::move(line));
    refreshTotal();
    Q_EMIT linesChanged(lineCount());
}

void PosOrder::addNewItemToOrderLine(const PosProduct &product)
{
    // Only absence is refused: an empty item number passes, which addNewBlankItemToOrderLine
    // relies on. The throw comes before the order is touched.
    if (!product.itemNumber || !product.uomCode || !product.listPrice)
        throw PosOrderError("The product " + product.itemNumber.value_or(QString()).toStdString()
                            + " cannot be sold: it has no item number, unit of measure or list price");
    auto line = std::make_shared<OrderLine>(*product.itemNumber, *product.uomCode, *product.listPrice, QString(),
                                            *product.listPrice, QStringLiteral("1"));
    // Shown as an edited line shows it: quantity x price with three decimals.
    line->amount = line->lineTotal().toText(OrderLine::kAmountDecimals);
    line->amountController.setText(line->amount);
    line->description = product.itemDescription.value_or(QString());
    append(std::move(line));
}

void PosOrder::addNewBlankItemToOrderLine()
{
    // The strings are empty but present, so the check for absent values lets them through.
    // saveOrder refuses the line while its product is blank and its price is 0.
    addNewItemToOrderLine(PosProduct(-1, QString(), QString(), QStringLiteral("Ea"), QStringLiteral("0")));
}

void PosOrder::removeLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    refreshTotal();
    Q_EMIT linesChanged(lineCount());
}

Money PosOrder::totalAmount() const
{
    // Sums the fields as they stand: a line without readable numbers adds 0, and the sum
    // saturates. saveOrder therefore keeps a checked sum of its own.
    Money total;
    for (const std::shared_ptr<OrderLine> &line : m_lines)
        total += line->lineTotal();
    return total;
}

void PosOrder::refreshTotal() { m_total.setText(totalAmount().toText(kTotalDecimals)); }

// Drops the lines and answers how many there were, so the count is taken before clearing. A save
// under way holds its own list, which keeps its lines alive.
QString PosOrder::posResetToANewOrder()
{
    const int removed = lineCount();
    m_lines = {};
    refreshTotal();
    Q_EMIT linesChanged(0);
    return QStringLiteral("No of lines removed : ") + QString::number(removed);
}

// Runs in three stages: check the lines, look up the header and line tables, then write. A refusal
// in the first two returns before anything is written to the order tables. Messages number the
// lines from 1, and the first offending line ends the save.
QCoro::Task<PosSaveAnswer> PosOrder::saveOrder()
{
    // The order may be destroyed while the coroutine waits for the lookups; the QPointer then
    // turns null, and the end of the method tests it before touching members.
    QPointer<PosOrder> self(this);
    // The rows are taken now: lines edited while the menu paths are looked up wait for the next save.
    const QString time = localTimestampText();
    const Value header = posHeaderRow(SettingsState::instance().posTerminalId, time);
    // An order without lines is saved too: its header row alone.
    const QList<std::shared_ptr<OrderLine>> lines = m_lines;
    Money total;
    for (int i = 0; i < lines.size(); ++i) {
        const OrderLine &line = *lines[i];
        const QString number = QString::number(i + 1);
        const QString product = line.productController.text().trimmed();
        // Both conditions are needed: a named product at price 0 is accepted, as is an unnamed one
        // with a price. An unreadable price counts as 0 here.
        if (product.isEmpty() && Money::parseOrZero(line.priceController.text()).isZero())
            co_return PosSaveAnswer{false, kBlankLine + number + kBlankLineEnd};
        // A price that reads as no amount would be saved as 0.00.
        const QString price = line.priceController.text();
        const std::optional<Money> unitPrice = Money::parse(price);
        // "call us" stops here; "1e40" is a decimal text and goes on to the range check.
        if (!unitPrice && !isDecimalText(price))
            co_return PosSaveAnswer{false, kPriceNoAmount + number + QStringLiteral(" (") + product + QStringLiteral(", \"")
                                               + price + QStringLiteral("\")") + kPriceNoAmountEnd};
        // A number past the range (in the price, the quantity or their product) would be saved
        // clamped, or as 0: the line is named instead.
        const QString quantityText = line.quantityController.text();
        const std::optional<Money> quantity = Money::parse(quantityText);
        // A price that is no amount was refused above: one still absent is a number past the range.
        const bool pricePast = !unitPrice;
        // Past this check unitPrice holds a value, which the dereference below needs.
        if (pricePast || (!quantity && isDecimalText(quantityText)))
            co_return PosSaveAnswer{false, (pricePast ? kPricePastRange : kQuantityPastRange) + number + QStringLiteral(" (")
                                               + product + QStringLiteral(", \"") + (pricePast ? price : quantityText)
                                               + QStringLiteral("\")") + kPastRangeEnd};
        // A quantity that is no number counts 0, as on the screen.
        const std::optional<Money> amount = unitPrice->checkedTimes(quantity.value_or(Money()));
        if (!amount)
            co_return PosSaveAnswer{false, kLineTooLarge + number + QStringLiteral(" (") + product + QStringLiteral(")")
                                               + kLineTooLargeEnd};
        // The sum is checked line by line, so the message names the line at which it leaves the
        // range, whose upper end is 922337203685477.5807.
        const std::optional<Money> sum = total.checkedPlus(*amount);
        if (!sum)
            co_return PosSaveAnswer{false, kTotalTooLarge + number + QStringLiteral(" (") + product + QStringLiteral(")")
                                               + kTotalTooLargeEnd};
        total = *sum;
    }

    auto headerLookUp = metadata::getMenuPathFromEntityPath(kHeaderPath);
    const std::shared_ptr<MenuPath> headerPath = co_await std::move(headerLookUp);
    auto lineLookUp = metadata::getMenuPathFromEntityPath(kLinePath);
    const std::shared_ptr<MenuPath> linePath = co_await std::move(lineLookUp);
    // Both tables must be known before the first write, since a header whose lines have nowhere to
    // go would be a partial order.
    if (!headerPath || !linePath || posTableOf(*headerPath).isEmpty() || posTableOf(*linePath).isEmpty()) {
        shell::updateSessionLog(kNoMenuPath, std::nullopt, kPosHeaderLogUrl);
        co_return PosSaveAnswer{false, kNoMenuPath};
    }

    std::optional<qint64> headerId;
    std::optional<std::string> failure;
    try {
        DbConnection &connection = DbConnection::instance();
        // One transaction spans header and lines; an exception from any of the writes leaves the
        // block before the commit is reached.
        Transaction tx(connection.database());
        DbRepository headers;
        headers.bindToTable(posTableOf(*headerPath), QStringLiteral("id"));
        Value headerWritten = header;
        const Value headerResult = headers.saveFormRow(headerWritten, true);
        shell::updateSessionLog(QString::fromStdString(headerResult.dump()), std::nullopt, kPosHeaderLogUrl);
        const Value *id = value::find(headerResult, "id");
        headerId = id ? CommonUtils::getInt(*id) : std::nullopt;
        // A result without a usable id counts as a failure too, because the lines could not point
        // to their header.
        if (!posErrorOf(headerResult).empty() || !headerId)
            throw PosOrderError("the order header was not written: " + posErrorOf(headerResult));

        DbRepository lineRows;
        lineRows.bindToTable(posTableOf(*linePath), QStringLiteral("id"));
        Value lineResults = Value::array();
        for (int i = 0; i < lines.size(); ++i) {
            Value row = lines[i]->toPosOrderLine(*headerId, QStringLiteral("UnKnown"), time);
            Value result = lineRows.saveFormRow(row, true);
            const std::string error = posErrorOf(result);
            // One failed line abandons the whole order, so no header is committed with only some
            // of its lines.
            if (!error.empty())
                throw PosOrderError("line " + std::to_string(i + 1) + " was not written: " + error);
            lineResults.push_back(std::move(result));
        }
        tx.commit();
        Value answer = Value::object();
        answer["items"] = std::move(lineResults);
        shell::updateSessionLog(QString::fromStdString(answer.dump()), std::nullopt, kPosLineLogUrl);
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (failure) {
        qCWarning(lcPosOrder).noquote() << "saving the order failed:" << QString::fromStdString(*failure);
        // This path leaves the lines in the order, so the save can be tried again.
        const QString message = QStringLiteral("Unable to save the order: ") + QString::fromStdString(*failure)
            + QStringLiteral(". The order is kept.");
        shell::updateSessionLog(message, std::nullopt, kPosHeaderLogUrl);
        co_return PosSaveAnswer{false, message};
    }
    // Only the lines that were written leave the order: a line added meanwhile stays.
    if (self) {
        // removeOne compares the shared pointers, so two lines with equal texts stay distinct, and
        // a line already removed meanwhile is simply not found.
        for (const std::shared_ptr<OrderLine> &line : lines)
            self->m_lines.removeOne(line);
        self->refreshTotal();
        Q_EMIT self->linesChanged(self->lineCount());
    }
    co_return PosSaveAnswer{true, kSaved + QString::number(*headerId)};
}
