/*
 * Lays out a document as an A4 PDF and returns its bytes. The work has two stages: the constructor
 * of Printer reads the document and its template and works out the template's formulas, and
 * print() later encodes the barcodes, loads the logo, measures and draws. The body is built as a
 * list of BodyPart entries with known heights, which flow() spreads over pages before the first
 * page is drawn, because the footer shows the page count. Page header and footer bound the room
 * for the body, so their heights are measured before flow() runs.
 */
#include "core/reports/pdf_file.h"

#include "core/document/form_header.h"
#include "core/foundation/form_action.h"
#include "core/metadata/menu_form_field.h"
#include "core/device/barcode_and_svg_plugin.h"
#include "core/reports/pdf417_symbol.h"
#include "core/reports/print_rules.h"
#include "core/reports/print_template.h"
#include "core/rules/formula_field.h"
#include "core/rules/scripting_formula.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

namespace {

using PrintRules::hasContent;

// Lengths are in points: the writer runs at 72 dots per inch.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 56.69;
constexpr double kBodyWidth = kPageWidth - 2 * kMargin;
constexpr double kBodyGap = 20;
constexpr double kFooterGap = 8;
constexpr double kCellPadding = 5;
// Between two footer symbols: a scanner needs a quiet zone to tell them apart.
constexpr double kSymbolGap = 4;

const QColor kBaseColour(0x00, 0x96, 0x88);
const QColor kAccentColour(0xCF, 0xD8, 0xDC);
const QColor kDarkText(0x37, 0x47, 0x4F);
const QColor kLabelColour(0x61, 0x61, 0x61);
const QColor kValueColour(0x60, 0x7D, 0x8B);
const QColor kTableHeaderFill(0x37, 0x47, 0x4F);
const QColor kDividerColour(0xBD, 0xBD, 0xBD);

// At 72 dots per inch one point of font size is one drawing unit, so font sizes and box sizes can
// be compared directly. Hinting is off so that glyph widths are not fitted to a pixel grid, which
// is coarse at this resolution.
QFont helvetica(double size, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::Helvetica, QFont::PreferOutline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// A text laid out in a width: wrapped at word boundaries (inside a word only where one word is
// wider than the box).
class TextBox {
public:
    // Lays the text out once, on the device it will be drawn on; height() and draw() then use the
    // same line breaks, so a measured box fits what is drawn in it.
    TextBox(const QString &text, const QFont &font, double width, Qt::Alignment align, const QPaintDevice *device)
        : m_layout(std::make_unique<QTextLayout>(text, font, device))
    {
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        // QTextLayout makes lines only between beginLayout() and endLayout(). Each line gets its
        // width before its height is read, and the sum of the heights becomes the height of the
        // box. A width of zero or less is raised to 1.
        m_layout->beginLayout();
        double y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout->endLayout();
        m_height = y;
    }
    [[nodiscard]] double height() const { return m_height; }
    // Draws at `topLeft`, cut at `clip` when given.
    void draw(QPainter &painter, QPointF topLeft, const QColor &colour, const QRectF &clip) const
    {
        // save() and restore() keep the clip and the pen of this text from leaking into whatever
        // is drawn next.
        painter.save();
        painter.setClipRect(clip);
        painter.setPen(colour);
        m_layout->draw(&painter, topLeft);
        painter.restore();
    }

private:
    // Held by pointer because QTextLayout can be neither copied nor moved; this way a TextBox can
    // be moved into a vector.
    std::unique_ptr<QTextLayout> m_layout;
    double m_height = 0;
};

// A fixed-size text cell: the text wrapped in the box and cut at its edges.
void drawCell(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
              Qt::Alignment align = Qt::AlignLeft)
{
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    const TextBox laid(text, font, box.width(), align, painter.device());
    laid.draw(painter, box.topLeft(), colour, box);
}

// One template formula's value for printing; no value ends the print.
QString formulaValue(const QString &entry, const std::shared_ptr<FormHeader> &document, qint64 *workLeft)
{
    FormulaField formula;
    formula.fieldFormula = entry;
    formula.workLeft = workLeft;
    const std::optional<QString> value = formula.getValueFromFieldFormula(FormAction::onPrint, document);
    if (!value)
        throw PrintError(QStringLiteral("The print template entry \"%1\" gives no value").arg(entry).toStdString());
    return *value;
}

// Splits the template text at "|" and evaluates each item in order. Empty items are kept by the
// split, so "a|" is evaluated as two entries. Text without content gives an empty list, which
// callers take as "leave this area out". The length limit applies to the whole text, and workLeft
// is one budget that is passed from item to item.
QStringList formulaValues(const std::optional<QString> &text, const std::shared_ptr<FormHeader> &document)
{
    QStringList values;
    if (!hasContent(text))
        return values;
    // The items of one template share the bounds of one formula, so that many short items
    // cannot add up to a print that holds the window for minutes.
    if (text->size() > ScriptingFormula::kMaxFormulaLength)
        throw PrintError(QStringLiteral("The print template text is %1 characters long; at most %2 are evaluated")
                             .arg(text->size())
                             .arg(ScriptingFormula::kMaxFormulaLength)
                             .toStdString());
    qint64 workLeft = ScriptingFormula::kMaxFormulaWork;
    for (const QString &entry : text->split(QLatin1Char('|')))
        values.append(formulaValue(entry, document, &workLeft));
    return values;
}

// atEnd() also turns true at the first error, so the loop stops on broken input, and hasError()
// then tells the two endings apart.
bool isWellFormedXml(const QByteArray &text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// A part of the body: a fixed height and how to draw it at a place. A spacer is dropped at the
// top of a page; a table row carries the header row to repeat above it on a new page.
struct BodyPart {
    double height = 0;
    // shownHeight is at most the height above: flow() reduces it when the page has less room, and
    // the drawing must stay within it.
    std::function<void(QPainter &, QPointF topLeft, double shownHeight)> draw;
    bool spacer = false;
    // Points into Printer::m_parts and owns nothing, so it holds only while that list keeps its
    // elements.
    const BodyPart *repeatedHeader = nullptr;
};

// One part at its final place on a page: y is measured from the top edge of the page, margin
// included. The part belongs to m_parts, which must not change between flow() and the end of
// drawing.
struct Placed {
    const BodyPart *part;
    double y;
    double shownHeight;
};

// Holds everything one print needs. The constructor fills the members taken from the document;
// print() fills the rest (barcodes, logo, device, heights, body parts), so the measuring methods
// give usable results only while print() runs.
class Printer {
public:
    // Reads all the print needs of the document: nothing after the constructor touches it, so the
    // drawing may run on another thread while the document lives on (and changes) on its own.
    explicit Printer(const PdfFile::Input &input)
        : m_printedOn(input.printedOn)
    {
        const std::shared_ptr<FormHeader> &document = input.document;
        if (!document)
            throw PrintError("There is no document to print");
        // The template is chosen first because the title, the header plan, the formulas and the
        // line table all depend on it. It may be null, and the code below then works without one.
        m_template = PrintRules::chooseTemplate(input.templates, *document);
        m_title = PrintRules::title(m_template.get(), input.documentName);
        m_baseText = PrintRules::textOn(kBaseColour);
        m_accentText = PrintRules::textOn(kAccentColour);
        // Every formula is worked out before anything is drawn: a failing one ends the print
        // without a half-made document.
        m_plan = PrintRules::headerPlan(m_template.get());
        m_headerTexts = formulaValues(m_plan.texts, document);
        const PrintTemplate *t = m_template.get();
        m_footerLeft = t ? t->pageFooterLeft : std::nullopt;
        m_footerRight = t ? t->pageFooterRight : std::nullopt;
        // Only one side carries barcodes: the left text wins whenever it is set, and the right one
        // is looked at only without it. drawPageFooter() picks the side by the same order, so the
        // two must be changed together.
        const std::optional<QString> &barcodeText = m_footerLeft ? m_footerLeft : m_footerRight;
        m_barcodeTexts = formulaValues(barcodeText, document);
        m_bottomLeft = formulaValues(t ? t->contentBottomLeft : std::nullopt, document);
        m_bottomRight = formulaValues(t ? t->contentBottomRight : std::nullopt, document);
        readContentHeader(*document);
        m_lineTable = PrintRules::lineTable(*document, m_template.get());
    }

    QByteArray print()
    {
        // The symbols and the logo are drawn by the barcode and drawing plugin, loaded on the
        // first use of the process: a part of the work the caller need not wait for.
        m_barcodes.clear();
        // Encoding comes before any measuring, since the number of symbols sets the footer height.
        // A text that cannot be encoded throws here, before a page is begun.
        for (const QString &value : m_barcodeTexts)
            m_barcodes.push_back({value, Pdf417Symbol::encode(value)});
        loadLogo();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Pontum"));
        // From here on text can be measured: the layouts and font metrics below use the writer as
        // their device. It is a local of this method, which is why the pointer is cleared again
        // before returning.
        m_device = &writer;

        m_headerHeight = headerHeight();
        m_footerHeight = footerHeight();
        buildBody();
        // All pages are worked out before the painter starts, so that "Page 1/3" can already be
        // written on the first page.
        const std::vector<std::vector<Placed>> pages = flow();

        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        const int count = int(pages.size());
        for (int i = 0; i < count; ++i) {
            // The writer starts with an open page, so a new one is asked for only from the second
            // page on.
            if (i > 0)
                writer.newPage();
            drawPageHeader(painter);
            drawPageFooter(painter, i + 1, count);
            for (const Placed &placed : pages[size_t(i)])
                placed.part->draw(painter, QPointF(kMargin, placed.y), placed.shownHeight);
        }
        // The painter has to end before the buffer is read: the closing parts of the PDF are
        // written only then.
        painter.end();
        m_device = nullptr;
        return buffer.data();
    }

private:
    struct Barcode {
        QString value;
        Pdf417Symbol symbol;
    };

    // ---- page header ----

    double headerTextBoxHeight() const
    {
        // 24 per text plus 8 above and 8 below: three texts make a box of 16 + 72 = 88.
        // drawPageHeader() steps by the same numbers.
        return m_headerTexts.isEmpty() ? 0 : 16 + 24 * double(m_headerTexts.size());
    }

    double headerHeight() const
    {
        // The title box (50) and the text box stand on one side and the logo on the other, so the
        // taller side counts. With three texts the left term is 138.
        return std::max(50 + headerTextBoxHeight(), PrintRules::logoHeight(m_template.get()));
    }

    double bodyTop(int pageNumber) const
    {
        // Pages after the first start 20 points lower, which keeps the body clear of the page
        // header. On the first page the body begins right at the header's lower edge.
        return kMargin + m_headerHeight + (pageNumber > 1 ? kBodyGap : 0);
    }

    // The lowest y the body may reach. With two barcodes the footer is 44 high, so the limit is
    // 841.89 - 56.69 - 44 - 8 = 733.2.
    double bodyBottom() const { return kPageHeight - kMargin - m_footerHeight - kFooterGap; }

    void drawPageHeader(QPainter &painter) const
    {
        // The body is split into two halves of 240.95. The plan decides which half the logo takes,
        // and the title and header texts go into the other.
        const double half = kBodyWidth / 2;
        const bool logoLeft = m_plan.logo == PrintRules::LogoSide::left;
        const double textX = kMargin + (logoLeft ? half : 0);
        const double logoX = kMargin + (logoLeft ? 0 : half);
        // The title: bold, in the base colour, vertically centred in a box 50 high.
        const QFont titleFont = helvetica(PrintRules::titleSize(m_template.get()), true);
        const QRectF titleBox(textX + 20, kMargin, half - 20, 50);
        const TextBox title(m_title, titleFont, titleBox.width(), Qt::AlignLeft, painter.device());
        // A title lower than 50 is centred; a taller one starts at the top of the box, since the
        // offset is kept from going negative, and is cut at the box's lower edge.
        const double titleY = titleBox.top() + std::max(0.0, (titleBox.height() - title.height()) / 2);
        title.draw(painter, QPointF(titleBox.left(), titleY), kBaseColour, titleBox);
        // The header texts in a box of the accent colour.
        if (!m_headerTexts.isEmpty()) {
            const QRectF box(textX, kMargin + 50, half, headerTextBoxHeight());
            QPainterPath rounded;
            rounded.addRoundedRect(box, 2, 2);
            painter.fillPath(rounded, kAccentColour);
            const QFont font = helvetica(12);
            // On this page width the second term decides: 240.95 - 32 = 208.95, which leaves 16 on
            // both sides of the text.
            const double cellWidth = std::min(256.0, half - 32);
            double y = box.top() + 8;
            for (const QString &text : m_headerTexts) {
                drawCell(painter, QRectF(box.left() + 16, y, cellWidth, 24), text, font, m_accentText);
                y += 24;
            }
        }
        // The logo at the bottom of its box, on its side.
        const double logoBoxHeight = PrintRules::logoHeight(m_template.get());
        const QRectF room(logoX + 30, kMargin, half - 30, logoBoxHeight - 8);
        // A logo that reports no size of its own is treated as 713 by 623, the size of the
        // built-in one; scaling needs a real proportion to work from.
        const QSizeF natural = m_logo->naturalSize().isEmpty() ? QSizeF(713, 623) : m_logo->naturalSize();
        // The logo fills the room in one direction and keeps its proportions. In a room 64 high, a
        // 713 by 623 drawing becomes about 73.2 wide, and x then sets it against the outer edge of
        // its half.
        QSizeF size = natural.scaled(room.size(), Qt::KeepAspectRatio);
        const double x = logoLeft ? room.left() : room.right() - size.width();
        m_logo->render(painter, QRectF(QPointF(x, room.bottom() - size.height()), size));
    }

    // ---- page footer ----

    struct FooterItem {
        double width;
        double height;
        std::function<void(QPainter &, QPointF bottomLeft)> draw;
    };

    QFont footerFont() const { return helvetica(8); }

    double lineHeight(const QFont &font) const { return QFontMetricsF(font, m_device).height(); }

    double barcodeColumnWidth() const
    {
        // 100 for the symbol, 12 of space, then the widest text. The cap is 481.9 - 160 = 321.9,
        // so a text gets at most 209.9 and drawBarcodes() shortens what is longer.
        const QFontMetricsF metrics(footerFont(), m_device);
        double widest = 0;
        for (const Barcode &barcode : m_barcodes)
            widest = std::max(widest, metrics.horizontalAdvance(barcode.value));
        // The column never pushes the page texts off the page.
        return m_barcodes.empty() ? 0 : std::min(100 + 12 + widest, kBodyWidth - 160);
    }

    double barcodeColumnHeight() const
    {
        // Gaps lie only between symbols: three of them take 3 * 20 + 2 * 4 = 68. The empty case
        // must be handled apart, because size() - 1 is unsigned and would wrap to a huge number.
        return m_barcodes.empty() ? 0 : 20.0 * double(m_barcodes.size()) + kSymbolGap * double(m_barcodes.size() - 1);
    }

    double footerHeight() const { return std::max(lineHeight(footerFont()), barcodeColumnHeight()); }

    void drawBarcodes(QPainter &painter, QPointF bottomLeft) const
    {
        const QFont font = footerFont();
        const double textWidth = barcodeColumnWidth() - 112;
        // Items are placed by their bottom left corner, so the column starts its full height above
        // it and runs downwards.
        double y = bottomLeft.y() - barcodeColumnHeight();
        for (const Barcode &barcode : m_barcodes) {
            const Pdf417Symbol &symbol = barcode.symbol;
            // Every symbol is stretched to 100 by 20 points, however many modules it has: one that
            // is 120 modules wide gets modules of about 0.83 points.
            const double moduleWidth = 100.0 / symbol.width;
            const double moduleHeight = 20.0 / symbol.height;
            for (int row = 0; row < symbol.height; ++row) {
                int col = 0;
                while (col < symbol.width) {
                    if (!symbol.isDark(col, row)) {
                        ++col;
                        continue;
                    }
                    const int start = col;
                    // Neighbouring dark modules of a row are gathered into one rectangle. Filled
                    // one by one, they could show fine light seams between them, and the file
                    // would hold many more rectangles.
                    while (col < symbol.width && symbol.isDark(col, row))
                        ++col;
                    painter.fillRect(QRectF(bottomLeft.x() + start * moduleWidth, y + row * moduleHeight,
                                            (col - start) * moduleWidth, moduleHeight),
                                     Qt::black);
                }
            }
            const double textHeight = lineHeight(font);
            const QRectF textBox(bottomLeft.x() + 112, y + (20 - textHeight) / 2, textWidth, textHeight);
            const QFontMetricsF metrics(font, m_device);
            drawCell(painter, textBox, metrics.elidedText(barcode.value, Qt::ElideRight, textWidth), font, m_accentText);
            y += 20 + kSymbolGap;
        }
    }

    void drawPageFooter(QPainter &painter, int pageNumber, int pageCount) const
    {
        const QFont font = footerFont();
        const QFontMetricsF metrics(font, m_device);
        const double textHeight = lineHeight(font);
        // Makes an item that is measured now and drawn later. The inner function copies what it
        // needs, because the item is used after this helper has returned.
        const auto textItem = [&](const QString &text) {
            // The extra point is slack: in a box of exactly the measured width, rounding could
            // wrap the last word onto a second line, which the box would cut off.
            const double width = metrics.horizontalAdvance(text) + 1;
            return FooterItem{width, textHeight, [text, font, width, textHeight](QPainter &p, QPointF bottomLeft) {
                                  drawCell(p, QRectF(bottomLeft.x(), bottomLeft.y() - textHeight, width, textHeight), text,
                                           font, Qt::black);
                              }};
        };
        const FooterItem pageText = textItem(QStringLiteral("Page %1/%2").arg(pageNumber).arg(pageCount));
        const FooterItem dateText =
            textItem(QStringLiteral("Printed On ") + m_printedOn.toString(QStringLiteral("yyyy-MM-dd")));
        const FooterItem barcodes{barcodeColumnWidth(), barcodeColumnHeight(),
                                  [this](QPainter &p, QPointF bottomLeft) { drawBarcodes(p, bottomLeft); }};
        // When a footer side is set but gave no barcodes, the barcode item stays in the list with
        // zero width and draws nothing.
        std::vector<FooterItem> items;
        if (m_footerLeft)
            items = {barcodes, pageText, dateText};
        else if (m_footerRight)
            items = {pageText, dateText, barcodes};
        else
            items = {pageText, dateText};
        // Spread over the width: first at the left edge, last at the right, equal gaps between.
        double used = 0;
        for (const FooterItem &item : items)
            used += item.width;
        // There are at least two items, so the divisor is never zero. Two items 40 and 80 wide
        // leave a gap of 481.9 - 120 = 361.9; the second then starts at 458.59 and ends at 538.59,
        // the right margin. Items too wide for the line get no gap.
        const double gap = std::max(0.0, (kBodyWidth - used) / double(items.size() - 1));
        const double bottom = kPageHeight - kMargin;
        double x = kMargin;
        for (const FooterItem &item : items) {
            item.draw(painter, QPointF(x, bottom));
            x += item.width + gap;
        }
    }

    // ---- body ----

    void addSpacer(double height)
    {
        // The drawing function is an empty stand-by: flow() only moves y for a spacer and does not
        // place it.
        m_parts.push_back({height, [](QPainter &, QPointF, double) {}, true});
    }

    // The header fields as rows of label and value pairs, two pairs a row.
    void readContentHeader(const FormHeader &document)
    {
        const std::vector<std::shared_ptr<MenuFormField>> fields = PrintRules::contentHeaderFields(document, m_template.get());
        const auto labelOf = [](const MenuFormField &field) {
            // A field without a label shows its name instead.
            return field.label.value_or(field.name.value_or(QString())).trimmed();
        };
        // Texts are read here, in the constructor, and stored as plain strings, so drawing needs
        // no access to the document. Without fieldTexts each value is empty and only the labels
        // are shown.
        const auto textOf = [&document](const MenuFormField &field) {
            return document.fieldTexts ? document.fieldTexts->text(field).trimmed() : QString();
        };
        // Five fields make three rows, the last with a single pair. The row height is 14 per text
        // line, so a row of two lines is 28 high.
        for (size_t i = 0; i < fields.size(); i += 2) {
            const MenuFormField &first = *fields[i];
            const MenuFormField *second = i + 1 < fields.size() ? fields[i + 1].get() : nullptr;
            const QString firstText = textOf(first);
            const QString secondText = second ? textOf(*second) : QString();
            HeaderRow row{{labelOf(first), firstText}, 14.0 * PrintRules::headerRowLines(first, firstText, second, secondText)};
            if (second)
                row.cells << labelOf(*second) << secondText;
            m_headerRows.push_back(std::move(row));
        }
    }

    void buildContentHeader()
    {
        if (m_headerRows.empty())
            return;
        addSpacer(12);
        // Four cells share the width: 481.9 / 4 = 120.475, which is below the limit of 128, so two
        // pairs fill the row exactly.
        const double cellWidth = std::min(128.0, kBodyWidth / 4);
        const QFont labelFont = helvetica(10, false, true);
        const QFont valueFont = helvetica(12);
        for (const HeaderRow &row : m_headerRows) {
            const double height = row.height;
            const QStringList &cells = row.cells;
            m_parts.push_back({height, [cells, cellWidth, labelFont, valueFont](QPainter &p, QPointF at, double shown) {
                                   for (qsizetype c = 0; c < cells.size(); ++c) {
                                       // Cells alternate label and value, as readContentHeader()
                                       // put them in, so the even ones are labels.
                                       const bool label = c % 2 == 0;
                                       drawCell(p, QRectF(at.x() + double(c) * cellWidth, at.y(), cellWidth, shown),
                                                cells[c], label ? labelFont : valueFont,
                                                label ? kLabelColour : kValueColour);
                                   }
                               }});
        }
        addSpacer(12);
    }

    void buildLinesTable()
    {
        const PrintRules::LineTable &table = m_lineTable;
        const qsizetype columns = qsizetype(table.header.size());
        if (columns == 0)
            return;
        // All columns are equally wide. With ten columns each gets 48.19, of which 38.19 is left
        // for text after the padding on both sides.
        const double columnWidth = kBodyWidth / double(columns);
        const double textWidth = std::max(1.0, columnWidth - 2 * kCellPadding);
        const QFont headerFont = helvetica(10, true);
        const QFont cellFont = helvetica(10);
        const auto alignOf = [](qsizetype column) {
            // Counted from zero, so the first six columns are centred and the later ones start at
            // the left. The headings are centred in every column.
            return column < 6 ? Qt::Alignment(Qt::AlignHCenter) : Qt::Alignment(Qt::AlignLeft);
        };

        QStringList headings;
        double headerHeight = 0;
        for (const std::optional<QString> &heading : table.header) {
            headings.append(heading.value_or(QString()));
            headerHeight = std::max(headerHeight, TextBox(headings.back(), headerFont, textWidth, Qt::AlignHCenter, m_device).height());
        }
        // The tallest heading sets the height for the row, with padding above and below: a tallest
        // text of 12 gives 22.
        headerHeight += 2 * kCellPadding;
        m_parts.push_back({headerHeight,
                           [headings, columnWidth, textWidth, headerFont, baseText = m_baseText](QPainter &p, QPointF at,
                                                                                                 double shown) {
                               QPainterPath rounded;
                               rounded.addRoundedRect(QRectF(at.x(), at.y(), kBodyWidth, shown), 2, 2);
                               p.fillPath(rounded, kTableHeaderFill);
                               for (qsizetype c = 0; c < headings.size(); ++c)
                                   drawCell(p,
                                            QRectF(at.x() + double(c) * columnWidth + kCellPadding, at.y() + kCellPadding,
                                                   textWidth, shown - 2 * kCellPadding),
                                            headings[c], headerFont, baseText, Qt::AlignHCenter);
                           }});
        const BodyPart *header = &m_parts.back(); // a deque: stays put while rows are added

        for (const QStringList &cells : table.rows) {
            // Measuring and drawing share these layouts. They sit behind a shared pointer because
            // std::function needs a function object that can be copied, and a TextBox can only be
            // moved.
            auto boxes = std::make_shared<std::vector<TextBox>>();
            boxes->reserve(size_t(cells.size()));
            double height = 0;
            for (qsizetype c = 0; c < cells.size(); ++c) {
                boxes->emplace_back(cells[c], cellFont, textWidth, alignOf(c), m_device);
                height = std::max(height, boxes->back().height());
            }
            height += 2 * kCellPadding;
            BodyPart row{height, [boxes, columnWidth, textWidth](QPainter &p, QPointF at, double shown) {
                             for (size_t c = 0; c < boxes->size(); ++c) {
                                 const QRectF box(at.x() + double(c) * columnWidth + kCellPadding, at.y() + kCellPadding,
                                                  textWidth, std::max(0.0, shown - 2 * kCellPadding));
                                 (*boxes)[c].draw(p, box.topLeft(), kDarkText, box);
                             }
                             p.setPen(QPen(kAccentColour, 0.5));
                             p.drawLine(QPointF(at.x(), at.y() + shown), QPointF(at.x() + kBodyWidth, at.y() + shown));
                         }};
            // Lets flow() draw the headings again when this row is the one that opens a new page.
            row.repeatedHeader = header;
            m_parts.push_back(std::move(row));
        }
    }

    void buildContentBottom()
    {
        if (m_bottomLeft.isEmpty() && m_bottomRight.isEmpty())
            return;
        addSpacer(kBodyGap);
        const double cellWidth = std::min(256.0, kBodyWidth / 2 - 32);
        // Adds up the heights of the values plus 8 above and 8 below: values of 20 and 30 make 66.
        // An area without values takes nothing, not even the 16.
        const auto areaHeight = [](const QStringList &values) {
            double height = 0;
            for (const QString &value : values)
                height += PrintRules::printTextHeight(value, false);
            return values.isEmpty() ? 0.0 : height + 16;
        };
        const double height = std::max(areaHeight(m_bottomLeft), areaHeight(m_bottomRight));
        const QFont font = helvetica(12);
        m_parts.push_back({height, [left = m_bottomLeft, right = m_bottomRight, cellWidth, font,
                                    colour = m_accentText](QPainter &p, QPointF at, double shown) {
                               double x = at.x();
                               for (const QStringList *values : {&left, &right}) {
                                   // An empty area does not move x, so right-hand values without
                                   // left-hand ones begin at the left edge.
                                   if (values->isEmpty())
                                       continue;
                                   double y = at.y() + 8;
                                   for (const QString &value : *values) {
                                       // Must be the same measure as in areaHeight above, or the
                                       // values would run out of the height reserved for them.
                                       // What lies below the shown height is cut, and values
                                       // entirely below it are left out.
                                       const double h = PrintRules::printTextHeight(value, false);
                                       const double visible = std::min(h, at.y() + shown - y);
                                       if (visible > 0)
                                           drawCell(p, QRectF(x + 16, y, cellWidth, visible), value, font, colour);
                                       y += h;
                                   }
                                   x += cellWidth + 32;
                               }
                           }});
    }

    void buildContentFooter()
    {
        if (!m_template)
            return;
        const std::optional<QString> &left = m_template->contentFooterLeft;
        const std::optional<QString> &right = m_template->contentFooterRight;
        const bool hasLeft = hasContent(left);
        const bool hasRight = hasContent(right);
        if (!hasLeft && !hasRight)
            return;
        addSpacer(kBodyGap);
        const QFont font = helvetica(8);
        const QColor colour = m_accentText;
        QStringList texts;
        if (hasLeft)
            texts << *left;
        if (hasRight)
            texts << *right;
        const double height = PrintRules::printTextHeight(texts.front(), true) + (texts.size() == 2 ? 4 : 0);
        m_parts.push_back({height, [texts, font, colour](QPainter &p, QPointF at, double shown) {
                               double top = at.y();
                               // Only two texts side by side get a dividing line; it uses the 4
                               // points added to the height above, and the texts start below it.
                               if (texts.size() == 2) {
                                   p.setPen(QPen(kDividerColour, 1));
                                   p.drawLine(QPointF(at.x(), top + 1), QPointF(at.x() + kBodyWidth, top + 1));
                                   top += 4;
                               }
                               const double width = kBodyWidth / double(texts.size());
                               for (qsizetype i = 0; i < texts.size(); ++i)
                                   drawCell(p, QRectF(at.x() + double(i) * width, top, width - (texts.size() == 2 ? 8 : 0),
                                                      at.y() + shown - top),
                                            texts[i], font, colour);
                           }});
    }

    // The order of the calls is the order on paper. The list is emptied first, so another run of
    // print() does not add the body twice, and m_device must be set because the table measures its
    // texts here.
    void buildBody()
    {
        m_parts.clear();
        buildContentHeader();
        buildLinesTable();
        buildContentBottom();
        buildContentFooter();
    }

    // Places the parts on pages, top to bottom.
    std::vector<std::vector<Placed>> flow() const
    {
        std::vector<std::vector<Placed>> pages(1);
        double y = bodyTop(1);
        const auto newPage = [&] {
            pages.emplace_back();
            y = bodyTop(int(pages.size()));
        };
        const auto place = [&](const BodyPart &part) {
            const double room = bodyBottom() - y;
            // A part is never shown below the body's lower limit: with 30 points left, a part 50
            // high gets 30, and y stops at the limit.
            const double shown = std::min(part.height, std::max(0.0, room));
            pages.back().push_back({&part, y, shown});
            y += shown;
        };
        for (const BodyPart &part : m_parts) {
            // The small tolerance absorbs rounding in the sums of heights. A part at the top is
            // placed even if it is taller than the page, since a further page would offer no more
            // room.
            const bool atTop = pages.back().empty() || y <= bodyTop(int(pages.size())) + 0.01;
            if (part.spacer) {
                // A gap never starts a page: at a page's end it only fills what is left.
                if (!atTop)
                    y = std::min(y + part.height, bodyBottom());
                continue;
            }
            // The heading row is placed without asking for room again, and so is the row after it;
            // each part thus causes at most one new page and the loop cannot get stuck on a tall
            // row.
            if (!atTop && y + part.height > bodyBottom()) {
                newPage();
                if (part.repeatedHeader)
                    place(*part.repeatedHeader);
            }
            place(part);
        }
        return pages;
    }

    // Tries the template's own SVG first and falls back to the built-in logo when there is none,
    // when it is not well-formed XML, or when the plugin cannot open it. After a normal return
    // m_logo is set, which drawPageHeader() relies on.
    void loadLogo()
    {
        // The conditional makes a temporary copy, and binding it to this reference keeps it alive
        // until the method ends.
        const std::optional<QString> &own = m_template ? m_template->logo : std::nullopt;
        if (hasContent(own)) {
            const QByteArray text = own->toUtf8();
            if (isWellFormedXml(text)) {
                if ((m_logo = BarcodeAndSvg::plugin().openSvg(text)))
                    return;
            }
        }
        m_logo = BarcodeAndSvg::plugin().openSvg(PdfFile::builtInLogo());
        if (!m_logo)
            throw std::runtime_error("The built-in logo cannot be drawn");
    }

    struct HeaderRow {
        QStringList cells; // label, value, and the second pair's when there is one
        double height = 0;
    };

    QDate m_printedOn;
    std::shared_ptr<PrintTemplate> m_template;
    QString m_title;
    QColor m_baseText;
    QColor m_accentText;
    PrintRules::HeaderPlan m_plan;
    QStringList m_headerTexts;
    // Whether this is set, not what it holds, puts the barcodes on the left; the evaluated texts
    // are in m_barcodeTexts.
    std::optional<QString> m_footerLeft;
    std::optional<QString> m_footerRight;
    QStringList m_barcodeTexts;
    std::vector<Barcode> m_barcodes;
    std::vector<HeaderRow> m_headerRows;
    PrintRules::LineTable m_lineTable;
    QStringList m_bottomLeft;
    QStringList m_bottomRight;
    std::unique_ptr<SvgDrawing> m_logo; // drawn by Qt Svg in the barcode and drawing plugin
    // Set only while print() runs and not owned; text measuring outside that time has no device to
    // refer to.
    const QPaintDevice *m_device = nullptr;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    // Has to be a container that keeps its elements in place when growing: table rows and the
    // placed parts point at entries of it.
    std::deque<BodyPart> m_parts;
};

} // namespace

// The constructor runs at once, on the caller's thread, so a missing document or a failing formula
// throws from here, while barcode and logo errors come out of the returned function. Copies of
// that function share one printer, whose members print() changes, so their calls must not overlap.
std::function<QByteArray()> PdfFile::prepare(const Input &input)
{
    auto printer = std::make_shared<Printer>(input);
    return [printer] { return printer->print(); };
}

// The size and the fill repeat values used elsewhere: 713 by 623 is the fallback size in
// drawPageHeader(), and #009688 is kBaseColour. A change to one needs the same change here.
QByteArray PdfFile::builtInLogo()
{
    // A bridge over water: one arch on two piers above three waves, in the base colour.
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"713\" height=\"623\" viewBox=\"0 0 713 623\">"
        "<path fill=\"#009688\" fill-rule=\"evenodd\" d=\""
        "M40 180 L673 180 L673 230 L620 230 L620 470 L560 470 L560 330 C560 260 500 230 356 230 "
        "C212 230 153 260 153 330 L153 470 L93 470 L93 230 L40 230 Z "
        "M60 520 C120 490 180 490 240 520 C300 550 360 550 420 520 C480 490 540 490 600 520 C630 535 650 540 673 540 "
        "L673 580 C640 580 620 575 590 560 C535 532 485 532 430 560 C370 590 300 590 240 560 C185 532 135 532 80 560 "
        "L60 570 Z "
        "M200 120 L513 120 L513 150 L200 150 Z\"/></svg>");
}
