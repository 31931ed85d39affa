/*
 * Shows the order being rung up: its total, a heading, one row per line, the action buttons and
 * the scan field. The widgets change the order through PosOrder and OrderLine and follow their
 * signals. A typed quantity goes from the field into the line's text holder, then into the line's
 * amounts and the order's total, and the results come back to the fields as text changes. When the
 * set of lines changes, linesChanged runs PaymentReceipt::rebuild, which replaces rows from the
 * first difference on. A scanned or typed item number is looked up in the catalogue by PosScan and
 * added to the same order.
 */
#include "ui/pos/pos_receipt.h"

#include "core/foundation/task.h"
#include "core/pos/pos_catalogue.h"
#include "core/pos/pos_order.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The unit for widths, heights and type sizes here, so that they grow together with the font
// setting.
int posFontUnit() { return qRound(DeviceDetails::defaultFontSize()); }

const QColor kPosRedAccent = QColor::fromRgb(0xFF, 0x52, 0x52);
const QColor kPosDisabledGrey = QColor::fromRgb(0x9E, 0x9E, 0x9E);

} // namespace

// Line number 0 makes the heading; real lines count from 1, one more than their index in the
// order. The row shares ownership of its line, so the line's text holders stay valid even while a
// removed row waits to be deleted.
PosOrderLineRow::PosOrderLineRow(PosOrder *order, std::shared_ptr<OrderLine> line, int lineNumber, QWidget *parent)
    : QFrame(parent), m_order(order), m_line(std::move(line)), m_lineNumber(lineNumber)
{
    setObjectName(QStringLiteral("posLine%1").arg(lineNumber));
    const bool heading = lineNumber == 0;
    QColor rowColor = heading ? QColor(Qt::yellow) : QColor(Qt::white);
    if (heading)
        rowColor.setAlphaF(0.4);
    // The colour comes from the palette, and the fields are transparent, so it shows through
    // across the whole row.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, rowColor);
    setPalette(p);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The columns keep their shares (9, 5, 6, 6) and shrink together on a narrow window.
    layout->addWidget(addField(m_line->productController, 1, 9), 9);
    // The second argument is the column number that field() and the amount calculation use. Number
    // 4 is skipped, so the numbers are not positions in the layout.
    layout->addWidget(addField(m_line->quantityController, 2, 5), 5);
    layout->addWidget(addField(m_line->priceController, 3, 6), 6);
    layout->addWidget(addField(m_line->amountController, 5, 6), 6);
    if (!heading) {
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("posDeleteLine%1").arg(lineNumber));
        m_delete->setAutoRaise(true);
        m_delete->setIcon(MaterialIcon::icon(QStringLiteral("delete_outline"), 22, kPosRedAccent));
        m_delete->setIconSize(QSize(22, 22));
        m_delete->setToolTip(QStringLiteral("Delete line %1").arg(lineNumber));
        m_delete->setAccessibleName(QStringLiteral("Delete line %1").arg(lineNumber));
        connect(m_delete, &QToolButton::clicked, this, [this] {
            // The receipt is rebuilt by the removal: this row goes with it, after the click.
            if (m_order)
                m_order->removeLine(m_lineNumber - 1);
        });
        layout->addWidget(m_delete, 0, Qt::AlignTop);
    } else {
        // Takes the place of the delete button, so that the heading's columns stand above those of
        // the lines.
        layout->addSpacing(28);
    }
}

// Ties a field to one of the line's text holders in both directions. Heading fields can't be
// edited; quantity and price also check their input and drive the amounts. The column has to be 1,
// 2, 3 or 5.
QLineEdit *PosOrderLineRow::addField(TextController &controller, int column, int widthUnits)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("posField%1").arg(column));
    // With a font unit of 16, nine width units allow at most 9 * 16 = 144 pixels and at least 9 *
    // 6 = 54.
    field->setMaximumWidth(widthUnits * posFontUnit());
    field->setMinimumWidth(widthUnits * 6);
    field->setMinimumHeight(qRound(2.6 * posFontUnit()));
    field->setText(controller.text());
    const bool heading = m_lineNumber == 0;
    field->setReadOnly(heading);
    field->setFocusPolicy(heading ? Qt::NoFocus : Qt::StrongFocus);
    // Indexed by column number; the blanks fill 0 and 4, which have no field.
    static const char *names[] = {"", "Product", "Quantity", "Price", "", "Amount"};
    field->setAccessibleName(heading ? QString::fromLatin1(names[column])
                                     : QStringLiteral("%1 of line %2").arg(QString::fromLatin1(names[column])).arg(m_lineNumber));
    QFont font = field->font();
    font.setPixelSize(qMax(10, qRound(0.9 * posFontUnit())));
    font.setBold(heading);
    field->setFont(font);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                        "border-bottom: 1px solid rgba(64,64,64,0.6); padding: 0 8px; }"
                                        "QLineEdit:focus { border-bottom: 2px solid %1; }")
                             .arg(KitStyle::rgba(KitStyle::headerBg())));
    QPointer<QLineEdit> guard(field);
    // Typing sends the text to the holder, whose signal comes straight back here. The comparison
    // stops that echo, as setText would move the cursor to the end in the middle of typing. With
    // the field as context, the connection ends with the field although the line may live on.
    connect(&controller, &TextController::textChanged, field, [guard](const QString &text) {
        if (guard && guard->text() != text)
            guard->setText(text);
    });
    if (!heading && (column == 2 || column == 3)) {
        // A quantity or a price takes a number only, a negative one too (a returned item): any
        // other character is refused where it is typed, and the cashier is told, instead of the
        // field silently becoming 0.
        static const QRegularExpression number(QStringLiteral(R"(-?\d*(\.\d*)?)"));
        // Half-typed numbers have to pass too, or nobody could get to the full one: empty, "-",
        // "12." and ".5" are all accepted. In "1,5" the comma is refused.
        field->setValidator(new QRegularExpressionValidator(number, field));
        const QString what = QString::fromLatin1(names[column]);
        connect(field, &QLineEdit::inputRejected, this, [this, what] {
            GlobalStates::customSnackBar(this, what + QStringLiteral(" takes a number only (a minus sign in front and one decimal "
                                                                     "point are allowed); that character was not taken."),
                                         KitStyle::blueGrey);
        });
    }
    if (!heading) {
        // The holder belongs to the line, which this row keeps alive, so the pointer is good for
        // as long as the row exists.
        TextController *bound = &controller;
        // textEdited reports typing only, not setText, so amounts the line computes and writes
        // into other fields do not return as edits. The order matters: the holder takes the text,
        // then the line works out its amounts, then the order adds up the total. Product and
        // amount stop at the holder.
        connect(field, &QLineEdit::textEdited, this, [this, bound, column](const QString &text) {
            bound->setText(text);
            if (column == 2 || column == 3) {
                m_line->updateAllAmounts(text, static_cast<OrderLine::Column>(column));
                if (m_order)
                    m_order->refreshTotal();
            }
        });
        if (column == 2 || column == 3) {
            // Runs on Enter or when the field loses focus. Finishing may still change the line's
            // figures, so the total is worked out once more.
            connect(field, &QLineEdit::editingFinished, this, [this, column] {
                m_line->finishEditing(static_cast<OrderLine::Column>(column));
                if (m_order)
                    m_order->refreshTotal();
            });
        }
    }
    return field;
}

// Null for a column without a field, such as 4.
QLineEdit *PosOrderLineRow::field(int column) const
{
    return findChild<QLineEdit *>(QStringLiteral("posField%1").arg(column));
}

// The order must not be null: it is read and connected to here. Members are initialised in the
// order of their declaration, so the class has to declare m_lines before m_linesLayout, which is
// built on it.
PaymentReceipt::PaymentReceipt(PosOrder *order, QWidget *parent)
    : QWidget(parent)
    , m_order(order)
    , m_heading(OrderLine::heading())
    , m_total(new QLineEdit)
    , m_lines(new QWidget)
    , m_linesLayout(new QVBoxLayout(m_lines))
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("posReceipt"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(8);

    auto *totalBox = new QFrame;
    totalBox->setObjectName(QStringLiteral("posTotalBox"));
    totalBox->setFixedWidth(250);
    totalBox->setStyleSheet(QStringLiteral("#posTotalBox { background: %1; border: 1px solid rgba(255,255,255,0.3); "
                                           "border-radius: 5px; }")
                                .arg(KitStyle::rgba(KitStyle::blueGrey)));
    auto *totalLayout = new QVBoxLayout(totalBox);
    auto *caption = new QLabel(QStringLiteral("Total Amount"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: white; font-size: %1px; background: transparent;").arg(2 * posFontUnit()));
    m_total->setObjectName(QStringLiteral("posTotal"));
    m_total->setAccessibleName(QStringLiteral("Total Amount"));
    m_total->setAlignment(Qt::AlignCenter);
    // The total follows the lines; a typed total would be saved nowhere.
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_total->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: transparent; border: none; font-size: %1px; }")
                               .arg(2 * posFontUnit()));
    // The signal reports later changes only, so the present total is copied by hand first.
    m_total->setText(order->totalAmountController().text());
    connect(&order->totalAmountController(), &TextController::textChanged, m_total, &QLineEdit::setText);
    totalLayout->addWidget(caption);
    totalLayout->addWidget(m_total);
    layout->addWidget(totalBox, 0, Qt::AlignHCenter);

    // Placed outside the scroll area: it stays put while the lines scroll, and rows() does not
    // count it.
    auto *heading = new PosOrderLineRow(order, m_heading, 0);
    heading->setMaximumWidth(400);
    layout->addWidget(heading);

    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    m_lines->setObjectName(QStringLiteral("posLines"));
    m_scroll->setObjectName(QStringLiteral("posLinesScroll"));
    m_scroll->setWidget(m_lines);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumWidth(400);
    layout->addWidget(m_scroll, 1);
    connect(order, &PosOrder::linesChanged, this, &PaymentReceipt::rebuild);
    // Shows lines the order already holds, for which no signal will come.
    rebuild();
}

// Goes by the layout, not by the children of m_lines, so dropped rows that still wait for deletion
// are left out. The closing stretch has no widget and is skipped.
QList<PosOrderLineRow *> PaymentReceipt::rows() const
{
    QList<PosOrderLineRow *> out;
    for (int i = 0; i < m_linesLayout->count(); ++i)
        if (auto *row = qobject_cast<PosOrderLineRow *>(m_linesLayout->itemAt(i)->widget()))
            out << row;
    return out;
}

void PaymentReceipt::setLinesHeight(int height) { m_scroll->setFixedHeight(qMax(120, height)); }

void PaymentReceipt::rebuild()
{
    const auto &lines = m_order->orderLines();
    // The rows before the first one whose line or place changed stay as they are: each shows its
    // line's values through the line's own text holders. Rebuilding every row at each tap held the
    // window 0.77 s for nine quick taps on an order of 120 lines.
    const QList<PosOrderLineRow *> shown = rows();
    qsizetype kept = 0;
    // The line number is checked as well as the line, since it appears in names and picks the line
    // to delete. With A, B, C, D shown and B removed, only A is kept; C and D get new rows
    // numbered 2 and 3. With a line added at the end, all four rows are kept and one is made.
    while (kept < shown.size() && kept < lines.size() && shown[kept]->line() == lines[kept]
           && shown[kept]->lineNumber() == int(kept) + 1)
        ++kept;
    if (kept == shown.size() && kept == lines.size())
        return;
    // The rest, and the stretch after them, go. Rows are dropped later: a delete button whose
    // click removed its own line is still on the stack.
    while (m_linesLayout->count() > kept) {
        // The same index each time, because the later items move up. takeAt hands over the item,
        // which is deleted here; the widget is separate and goes on its own. It is hidden at once,
        // because it remains a child of m_lines until the event loop deletes it and would show
        // among the new rows.
        QLayoutItem *item = m_linesLayout->takeAt(int(kept));
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = kept; i < lines.size(); ++i)
        m_linesLayout->addWidget(new PosOrderLineRow(m_order, lines[i], int(i) + 1));
    // Takes up the spare height, so that a few lines stay together at the top.
    m_linesLayout->addStretch(1);
    // True when at least one row was made. Removing the last line makes none, so the view is not
    // moved then.
    if (lines.size() > kept) {
        // The newest line in view, as a scanner adds them one after the other.
        QPointer<QScrollArea> scroll(m_scroll);
        // Queued because the new rows have no place in the layout yet; the height is read when the
        // call runs, by which time the scroll area may be gone.
        QMetaObject::invokeMethod(this, [scroll] {
            if (scroll)
                scroll->ensureVisible(0, scroll->widget()->height(), 0, 0);
        }, Qt::QueuedConnection);
    }
}

OrderPanel::OrderPanel(PosOrder *order, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posOrderPanel"));
    auto *layout = new WrapLayout(this, 8, 8);
    layout->setContentsMargins(0, 8, 0, 8);
    // The button actions hold this guard instead of a plain pointer: it turns null if the order is
    // deleted, and the actions then do nothing.
    QPointer<PosOrder> guard(order);
    // A panel button's style sheet is tied to its own object name: the buttons keep it and are
    // told apart by their labels (their accessible names).
    const auto add = [this, layout](PanelButton *button, const QString &) {
        button->setParent(this);
        layout->addWidget(button);
    };
    add(new PanelButton(QStringLiteral("Save"),
                        [guard]() -> QCoro::Task<std::optional<QString>> {
                            if (!guard)
                                co_return std::nullopt;
                            auto save = guard->saveOrder();
                            const PosSaveAnswer answer = co_await std::move(save);
                            // A refused save leaves as an exception, so the button does not
                            // receive its text as the message of a completed save.
                            if (!answer.saved)
                                throw PosOrderError(answer.message.toStdString());
                            co_return answer.message;
                        },
                        140, false, KitStyle::green),
        QStringLiteral("posSave"));
    auto *print = new PanelButton(QStringLiteral("Print"), {}, 140, false, kPosDisabledGrey);
    add(print, QStringLiteral("posPrint"));
    add(new PanelButton(QStringLiteral("Cancel"),
                        [guard]() -> QCoro::Task<std::optional<QString>> {
                            co_return guard ? std::optional<QString>(guard->posResetToANewOrder()) : std::nullopt;
                        },
                        140, true, kPosRedAccent),
        QStringLiteral("posCancel"));
    add(new PanelButton(QStringLiteral("New Line"),
                        [guard]() -> QCoro::Task<std::optional<QString>> {
                            // Answers without a text: the new row in the receipt shows the result.
                            if (guard)
                                guard->addNewBlankItemToOrderLine();
                            co_return std::nullopt;
                        },
                        140),
        QStringLiteral("posNewLine"));
    auto *spare1 = new PanelButton(QStringLiteral("Button 1"), {}, 140, false, kPosDisabledGrey);
    add(spare1, QStringLiteral("posButton1"));
    auto *spare2 = new PanelButton(QStringLiteral("Button 2"), {}, 140, false, kPosDisabledGrey);
    add(spare2, QStringLiteral("posButton2"));
    // Buttons that do nothing yet say so and take no tap: they never claim a completed action.
    for (PanelButton *idle : {print, spare1, spare2}) {
        idle->setEnabled(false);
        idle->setToolTip(kNotAvailable);
        idle->setAccessibleDescription(kNotAvailable);
    }
}

// Compares the full label, case included, and takes the first match, so two buttons must not share
// a label. Null when none fits.
PanelButton *OrderPanel::button(const QString &label) const
{
    for (PanelButton *b : findChildren<PanelButton *>())
        if (b->accessibleName() == label)
            return b;
    return nullptr;
}

PosScan::PosScan(PosOrder *order, QWidget *parent)
    : QWidget(parent), m_order(order), m_field(new QLineEdit), m_scan(new QToolButton)
{
    setObjectName(QStringLiteral("posScan"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);
    QColor lime = QColor::fromRgb(0xCD, 0xDC, 0x39);
    QColor fill = lime;
    fill.setAlphaF(0.1);
    m_field->setObjectName(QStringLiteral("posScanField"));
    m_field->setPlaceholderText(QStringLiteral("Scan an item"));
    m_field->setAccessibleName(QStringLiteral("Scan an item"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setMinimumHeight(qRound(3.2 * posFontUnit()));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 4px; background: %2; }")
                               .arg(KitStyle::rgba(lime), KitStyle::rgba(fill)));
    // Enter in the field and a finished camera scan both lead to submit, so they follow the same
    // rules.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(m_field->text()); });
    m_scan->setObjectName(QStringLiteral("posScanButton"));
    m_scan->setIcon(MaterialIcon::icon(QStringLiteral("qr_code_scanner"), 24, KitStyle::headerBg()));
    m_scan->setIconSize(QSize(24, 24));
    m_scan->setToolTip(QStringLiteral("Scan a barcode"));
    m_scan->setAccessibleName(QStringLiteral("Scan a barcode"));
    m_scan->setAutoRaise(true);
    connect(m_scan, &QToolButton::clicked, this, [this] {
        // Where no scanner is provided, the button does nothing and the field can still be used.
        BarcodeScanner *scanner = DialogServices::scanner();
        if (!scanner)
            return;
        QPointer<PosScan> self(this);
        // The guard and the scanner are passed as arguments, not captured: a coroutine copies its
        // parameters into its own frame, while captures would go with this temporary lambda at the
        // first wait.
        task::detach([](QPointer<PosScan> self, BarcodeScanner *scanner) -> QCoro::Task<> {
            auto read = scanner->scan(self.data());
            const std::optional<QString> text = co_await std::move(read);
            // The scan may take a while, and this widget can be closed meanwhile, so the guard is
            // checked after the wait. If nothing was read, the field stays as it was.
            if (self && text) {
                self->m_field->setText(*text);
                // Called directly, because setText does not count as pressing Enter.
                self->submit(*text);
            }
        }(self, scanner));
    });
    layout->addWidget(m_field, 1);
    layout->addWidget(m_scan);
}

// Looks for an exact item number, apart from case and surrounding spaces: " ab-12 " finds "AB-12",
// but "ab-1" does not. It searches the whole catalogue, whatever category is chosen, and the first
// match wins. Products without an item number are passed over.
void PosScan::submit(const QString &text)
{
    const QString wanted = text.trimmed().toLower();
    if (m_catalogue && !wanted.isEmpty()) {
        for (const PosProduct &product : m_catalogue->allProducts) {
            if (product.itemNumber && product.itemNumber->toLower() == wanted) {
                try {
                    m_order->addNewItemToOrderLine(product);
                    return;
                } catch (const PosOrderError &e) {
                    // The order found the product but refused it, so its own reason is shown;
                    // returning here keeps the message about a missing item from following.
                    task::detach(DialogServices::dialogs().showDialogMessage(this, QString::fromUtf8(e.what()), kNoItemTitle));
                    return;
                }
            }
        }
    }
    // Reached without a catalogue, with blank text or without a match; all three get the same
    // answer.
    task::detach(DialogServices::dialogs().showDialogMessage(this, kNoItem, kNoItemTitle));
}
