#include "ui/fields/field_frame.h"
#include "ui/fields/field_label_layout.h"

#include "core/foundation/capital_words.h"
#include "core/form/field_platform.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"
#include "ui/kit/kit_style.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QPalette>

FieldControlWidget::FieldControlWidget(FieldArgs args, QWidget *parent) : QWidget(parent), m_args(std::move(args)) {}

void FieldControlWidget::setArgs(FieldArgs args)
{
    m_args = std::move(args);
    refresh();
}

namespace {

// The line under a field row: a child of one pixel that follows the row's bottom edge. A sheet
// on the row drew the same line, but it restyled every control inside the row (the operator
// box, the input, the buttons), a large part of making a form or a search screen.
class BottomLine : public QWidget {
public:
    explicit BottomLine(QWidget *row) : QWidget(row)
    {
        setObjectName(QStringLiteral("fieldBottomLine"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        row->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            follow();
        return QWidget::eventFilter(watched, event);
    }

private:
    void follow()
    {
        const QWidget *row = parentWidget();
        setGeometry(0, row->height() - 1, row->width(), 1);
        raise();
    }
};

// The side label box: its text wraps, so its row's layout asks its height at a width again and
// again while a form or a search screen is made and laid out, and QLabel shapes the text anew at
// each question (a tenth of opening a search). The box keeps the heights it answered until its
// text, font, indent or style changes.
class WrappingFieldLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        if (m_measuredText != text() || m_measuredIndent != indent()) {
            m_heights.clear();
            m_measuredText = text();
            m_measuredIndent = indent();
        }
        for (const auto &[known, height] : m_heights)
            if (known == width)
                return height;
        const int height = QLabel::heightForWidth(width);
        if (m_heights.size() >= 8)
            m_heights.removeFirst();
        m_heights.append({width, height});
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QList<std::pair<int, int>> m_heights;
    mutable QString m_measuredText;
    mutable int m_measuredIndent = -1;
};

} // namespace

namespace FieldLook {

bool isWideScreen()
{
    return DeviceDetails::metrics().deviceWidth > 900;
}

QString labelOf(const FieldArgs &args, bool capitalWords)
{
    if (args.eLabel && !args.eLabel->isEmpty())
        return *args.eLabel;
    return capitalWords ? foundation::getCapitalWords(args.eName).trimmed() : args.eName;
}

QString markedLabel(const QString &label, bool required, bool readOnly)
{
    return required && !readOnly ? QStringLiteral("* ") + label : label;
}

QColor labelColor(bool required, bool readOnly)
{
    if (readOnly)
        return readOnlyPurple;
    return required ? requiredGreen : QColor(Qt::black);
}

void paintLabel(QLabel *label, const QString &text, const QColor &color, bool side, double sizeFactor)
{
    // Font, colours and indent go through the label's own font and palette: a style sheet per
    // label gave each a style of its own, parsed and polished, a large part of making a form.
    label->setText(side ? text : text.trimmed());
    TextStyle style = side ? DeviceDetails::smallText() : TextStyle{};
    if (!side)
        style.size = DeviceDetails::defaultFontSize() * sizeFactor;
    const QFont font = style.font(label->font());
    if (label->font() != font)
        label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, side && color == QColor(Qt::black) ? QColor(0x42, 0x42, 0x42) : color);
    if (side) {
        // The box: the label's colour at 3 % opacity over the row, its text 8 px in, and half an
        // "x" more, as a framed label indents its text.
        QColor tint = color;
        tint.setAlphaF(0.03);
        tint.setAlpha(tint.alpha()); // the 8-bit opacity the box has always been filled with
        palette.setColor(QPalette::Window, tint);
        label->setAutoFillBackground(true);
        label->setIndent(8 + QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2);
    }
    if (palette != label->palette())
        label->setPalette(palette);
}

QLabel *sideLabel(const QString &text, const QColor &color, int width, QWidget *parent)
{
    auto *label = new WrappingFieldLabel(parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setFixedWidth(width);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    paintLabel(label, text, color, true);
    return label;
}

QLabel *topLabel(const QString &text, const QColor &color, double sizeFactor, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    paintLabel(label, text, color, false, sizeFactor);
    return label;
}

void setBottomLine(QWidget *row, const QColor &color, double opacity)
{
    QColor line = color;
    line.setAlphaF(opacity);
    if (row->objectName().isEmpty())
        row->setObjectName(QStringLiteral("fieldRow"));
    // Found by its name: a class without a meta-object of its own matches every child widget in
    // findChild, which handed the line's colour and fill to the row's label instead.
    QWidget *shown = row->findChild<QWidget *>(QStringLiteral("fieldBottomLine"), Qt::FindDirectChildrenOnly);
    if (!shown)
        shown = new BottomLine(row);
    KitStyle::fillWith(shown, line);
}

int fieldRowHeight(double factor)
{
    return qRound(DeviceDetails::metrics().fieldHeight * factor);
}

int wideRowHeight(double factor)
{
    return qRound(ScreenState::inputFieldHeight() * factor);
}

RowLabel layOutRow(QWidget *row, QLayout *inputRow, bool tableCell, int labelWidth, const QString &key,
                   const QColor &narrowLine, double narrowOpacity)
{
    if (tableCell) {
        auto *cell = new QHBoxLayout(row);
        cell->setContentsMargins(0, 0, 0, 0);
        cell->addLayout(inputRow);
        return {};
    }
    RowLabel made;
    if (isWideScreen()) {
        made = {labelBesideInput(row, inputRow, labelWidth), true};
        row->setFixedHeight(wideRowHeight());
        row->setObjectName(key);
        setBottomLine(row, Qt::black, 0.38);
    } else {
        made = {labelAboveInput(row, inputRow, QMargins(0, 2, 0, 2)), false};
        row->setFixedHeight(fieldRowHeight());
        row->setObjectName(key);
        setBottomLine(row, narrowLine, narrowOpacity);
    }
    return made;
}

} // namespace FieldLook

namespace FieldScanner {

QCoro::Task<std::optional<QString>> scanText(QWidget *control)
{
    if (!Platform::isMobile()) {
        auto notice = DialogServices::dialogs().showDialogMessage(control, QStringLiteral("Scan is available on mobile devices"),
                                                                  QStringLiteral("Scanner not available"));
        co_await std::move(notice);
        co_return std::nullopt;
    }
    BarcodeScanner *scanner = DialogServices::scanner();
    if (!scanner)
        co_return std::nullopt;
    auto scanning = scanner->scan(control);
    const std::optional<QString> text = co_await std::move(scanning);
    co_return text;
}

} // namespace FieldScanner
