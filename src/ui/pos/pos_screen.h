#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QLabel;
class AppBar;
class CategoryBlockContent;
class NumberPadCard;
class OrderPanel;
class PaymentReceipt;
class PosBlocCubit;
class PosOrder;
class PosScan;
class QBoxLayout;
class QScrollArea;
class QStackedWidget;
class ResultDisplay;
struct PageRequest;
struct PosBlocState;

// The product search of the point of sale's title bar: three or more characters search the
// catalogue by item number, an empty box shows the categories again, one or two do nothing.
class PosSearchBox : public QWidget {
    Q_OBJECT
public:
    explicit PosSearchBox(PosBlocCubit *cubit, QWidget *parent = nullptr);
    [[nodiscard]] QLineEdit *field() const { return m_field; }

private:
    QPointer<PosBlocCubit> m_cubit;
    QLineEdit *m_field;
};

// The point-of-sale page ("Pontum POS"): the catalogue by category with the receipt beside it, and
// a right-hand column with the scan field, the calculator and the order buttons. Each opening has
// its own controller and starts a new order; the catalogue loads once per opening.
//
// Widths: above 1200 the right column is 308 wide; from 601 to 1200 it takes a quarter; narrower
// windows stack catalogue, receipt and column in one scrolling page. The receipt stands beside
// the catalogue where the left area has room for both, else below it.
class PosScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosScreen(const PageRequest &request, QWidget *parent = nullptr);

    [[nodiscard]] PosBlocCubit *cubit() const { return m_cubit; }
    [[nodiscard]] PosOrder *order() const { return m_order; }
    [[nodiscard]] CategoryBlockContent *catalogue() const { return m_catalogue; }
    [[nodiscard]] PaymentReceipt *receipt() const { return m_receipt; }
    [[nodiscard]] OrderPanel *orderPanel() const { return m_orderPanel; }
    // The total shown above the order buttons when the panels stand one under the other (a phone):
    // the receipt's own total is then scrolled away when Save is in view.
    [[nodiscard]] QLabel *buttonsTotal() const { return m_buttonsTotal; }
    [[nodiscard]] PosScan *scan() const { return m_scan; }
    [[nodiscard]] ResultDisplay *resultDisplay() const { return m_display; }
    [[nodiscard]] NumberPadCard *numberPad() const { return m_pad; }
    [[nodiscard]] PosSearchBox *searchBox() const { return m_search; }
    [[nodiscard]] bool isShowingProgress() const;

    // The widths of the two areas for a window width: {left, right}.
    struct Split {
        int left = 0;
        int right = 0;
        bool sideBySide = true;
    };
    [[nodiscard]] static Split splitFor(int width);

    // Opens a form for a new shift record when the local menu path "pos_shift_data" exists.
    void openShiftForm();

    // Registers the page under its page name.
    static void install();

    static inline const QString kTitle = QStringLiteral("Pontum POS");

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onState(const PosBlocState &state);
    void applyLayout();
    QWidget *buildContent();

    PosBlocCubit *m_cubit;
    PosOrder *m_order;
    AppBar *m_bar = nullptr;
    PosSearchBox *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;
    QWidget *m_rightColumn = nullptr;
    QBoxLayout *m_outer = nullptr;
    QBoxLayout *m_leftLayout = nullptr;
    CategoryBlockContent *m_catalogue = nullptr;
    PaymentReceipt *m_receipt = nullptr;
    OrderPanel *m_orderPanel = nullptr;
    PosScan *m_scan = nullptr;
    ResultDisplay *m_display = nullptr;
    NumberPadCard *m_pad = nullptr;
    bool m_applying = false;
    QWidget *m_titleText = nullptr;
    QLabel *m_buttonsTotal = nullptr;
};
