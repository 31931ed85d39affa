#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class FormHeader;
class MenuFormField;
class PrintTemplate;

// The decisions of printing and export that need no painter: names, the template, the fields and
// columns shown, row heights and colours. Pure functions over a document and a template.
namespace PrintRules {

// Not empty, not "{}" and not "null" in any letter case; absent counts as without content.
[[nodiscard]] bool hasContent(const std::optional<QString> &text);

// The document's name when it has content; else the capital words of its definition's entity name,
// else of its entity path; else "Document Header Missing".
[[nodiscard]] QString documentName(const FormHeader &document);

// The base of a file name for a document name: blanks become "_", and so does every character a
// folder or a file system reads specially (/ \ : * ? " < > |, control characters) and every
// leading "."; bidirectional controls are dropped and the result is cut, at a whole character, to
// 100 bytes of UTF-8. The answer is one name component: joined to a folder it always stays in
// that folder, and with the stamp and extension it stays a name every file system accepts.
[[nodiscard]] QString safeFileBase(const QString &documentName);
// "<base>_<epoch ms>.<extension>".
[[nodiscard]] QString fileName(const QString &documentName, qint64 epochMs, const QString &extension);

// The template whose code equals the document's menu path's print template code (exact), the
// last such in list order; none without a code with content or without a match.
[[nodiscard]] std::shared_ptr<PrintTemplate> chooseTemplate(const QList<std::shared_ptr<PrintTemplate>> &templates,
                                                            const FormHeader &document);

// The template's document name when it has content, else the document name when it has content,
// else "Document Header Missing".
[[nodiscard]] QString title(const PrintTemplate *chosen, const QString &documentName);

// The header fields printed as label/value pairs: those the template's contentBody names (the
// first field of each name, names that match no field skipped), else the printable fields, and
// all fields when that leaves none.
[[nodiscard]] std::vector<std::shared_ptr<MenuFormField>> contentHeaderFields(const FormHeader &document,
                                                                              const PrintTemplate *chosen);

// The number of 14-point lines a content-header row of these two fields takes (16 characters a
// line, at least 2); `second` may be null. Texts are the fields' edit texts.
[[nodiscard]] int headerRowLines(const MenuFormField &first, const QString &firstText, const MenuFormField *second,
                                 const QString &secondText);

// The lines of the first child form (in child order) that has any; null when none has.
[[nodiscard]] std::shared_ptr<FormHeader> lineSource(const FormHeader &document);

// The lines as a table. The columns are decided once, from the template's contentLine (one
// column per entry, headed by the entry without a leading "vv" in words) or else from the first
// line: its first 7 fields when it has more than 6 (headed by their labels), else the first 6
// text entries of its data when it has more than 6 entries (headed by their keys), else none.
// Every line then gives one cell per column, so no row is shorter or longer than the header.
// A header text is absent where a field has no label.
struct LineTable {
    std::vector<std::optional<QString>> header;
    std::vector<QStringList> rows;
};
[[nodiscard]] LineTable lineTable(const FormHeader &document, const PrintTemplate *chosen);

// The text of a line's field: its edit text when that has content, else the line's data under
// the field's name as text, else empty.
[[nodiscard]] QString lineFieldText(const FormHeader &line, const MenuFormField &field);

// WCAG relative luminance, and the print rule on it: a colour "counts as light" when
// (L + 0.05)^2 <= 0.15; text on such a colour is light (#FFFFFF), on any other dark (#37474F).
[[nodiscard]] double relativeLuminance(const QColor &colour);
[[nodiscard]] bool countsAsLight(const QColor &colour);
[[nodiscard]] QColor textOn(const QColor &colour);

// Where the page header puts the logo and which template text gives its header formulas.
enum class LogoSide { left, right };
struct HeaderPlan {
    LogoSide logo = LogoSide::right;
    std::optional<QString> texts; // "|"-joined formulas, absent when the box stays empty
};
[[nodiscard]] HeaderPlan headerPlan(const PrintTemplate *chosen);
// The logo box height: the template's logoSize from 49 up, else 96.
[[nodiscard]] double logoHeight(const PrintTemplate *chosen);
// The title size: the template's headerTextSize, else 24.
[[nodiscard]] double titleSize(const PrintTemplate *chosen);

// A cell height for a text: 16 characters a line (100 for a full text), at least two lines, the
// lines times the line length, kept within 24 and 200.
[[nodiscard]] double printTextHeight(const QString &text, bool fullText);

} // namespace PrintRules
