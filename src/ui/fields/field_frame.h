#pragma once

#include "core/form/field_args.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;

class QLabel;

// What every field control shares: its arguments, its look helpers and its check.
class FieldControlWidget : public QWidget {
    Q_OBJECT
public:
    explicit FieldControlWidget(FieldArgs args, QWidget *parent = nullptr);

    [[nodiscard]] const FieldArgs &args() const { return m_args; }
    // Newer arguments from a rebuild of the card; the control keeps its own state.
    void setArgs(FieldArgs args);
    // The required-field message (label + " is required ") when the field fails its check.
    [[nodiscard]] virtual std::optional<QString> validationMessage() const { return std::nullopt; }

protected:
    // Re-reads the arguments and the field's value into the widgets.
    virtual void refresh() = 0;

    FieldArgs m_args;
};

namespace FieldLook {

inline constexpr int sideLabelWidth = 180;
inline const QColor requiredGreen = QColor::fromRgb(0x2E, 0x7D, 0x32); // green 800
inline const QColor readOnlyPurple = QColor::fromRgb(0x67, 0x3A, 0xB7); // deep purple

// Screens wider than 900 put the label in a box beside the input.
[[nodiscard]] bool isWideScreen();
// The label: the given one, else the name (in capital words when asked).
[[nodiscard]] QString labelOf(const FieldArgs &args, bool capitalWords);
// "* " + label for a required field that may be changed.
[[nodiscard]] QString markedLabel(const QString &label, bool required, bool readOnly);
[[nodiscard]] QColor labelColor(bool required, bool readOnly);
// The side label box: the label in small text on its colour at 3 % opacity.
[[nodiscard]] QLabel *sideLabel(const QString &text, const QColor &color, int width, QWidget *parent = nullptr);
// Sets a field label's text and colour; side: the side label box, else a label above the input
// at sizeFactor times the base font size.
void paintLabel(QLabel *label, const QString &text, const QColor &color, bool side, double sizeFactor = 0.9);
// A label above an input.
[[nodiscard]] QLabel *topLabel(const QString &text, const QColor &color, double sizeFactor, QWidget *parent = nullptr);
// The thin line under a field row.
void setBottomLine(QWidget *row, const QColor &color, double opacity);
[[nodiscard]] int fieldRowHeight(double factor = 1.0);
[[nodiscard]] int wideRowHeight(double factor = 1.0);
// Puts a field's input row into the field row: alone in a table cell; beside a side label box
// `labelWidth` wide on wide screens; under a label elsewhere, over a bottom line of `narrowLine`
// at `narrowOpacity`. Outside a table cell the row gets its height, its key and its bottom line.
// Answers the label made (empty for a table cell; `side` tells which kind it is).
struct RowLabel {
    QLabel *label = nullptr;
    bool side = false;
};
RowLabel layOutRow(QWidget *row, QLayout *inputRow, bool tableCell, int labelWidth, const QString &key,
                   const QColor &narrowLine, double narrowOpacity);

} // namespace FieldLook

namespace FieldScanner {

// What the scanner read for a field control: on a desktop the notice "Scanner not available" and
// nothing; else the installed scanner's text (nothing without a scanner or when cancelled). The
// control is not touched after the first wait: callers check that they still exist.
[[nodiscard]] QCoro::Task<std::optional<QString>> scanText(QWidget *control);

} // namespace FieldScanner
