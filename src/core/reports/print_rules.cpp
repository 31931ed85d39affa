/*
 * Decides what a printed or exported document says and how large its parts are, without painting
 * anything. chooseTemplate answers a template or null, and the functions that take a chosen
 * template fall back to defaults for null or for a value it lacks. The label/value rows come from
 * contentHeaderFields and are sized by headerRowLines, while lineTable takes its rows from
 * lineSource and its cells from lineFieldText or straight from the line's data. No state is kept
 * between calls, and texts are measured by character count, not by font.
 */
#include "core/reports/print_rules.h"

#include "core/document/form_header.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/file_utils.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/reports/print_template.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace PrintRules {
namespace {

const QString kDocumentHeaderMissing = QStringLiteral("Document Header Missing");
// The base's share of a file name, in bytes of UTF-8.
constexpr qsizetype kMaxFileBaseBytes = 100;

int linesOf(qsizetype length)
{
    // Rounds up: 32 characters take 2 lines and 33 take (33 + 15) / 16 = 3. An empty text gives 0,
    // so headerRowLines brings its minimum of 2 itself.
    return int((length + 15) / 16);
}

// Fields of a document without null entries.
std::vector<std::shared_ptr<MenuFormField>> fieldsOf(const FormHeader &document)
{
    // The callers read the entries without a null check, so nulls must be dropped here. A document
    // without a field list gives an empty list.
    std::vector<std::shared_ptr<MenuFormField>> fields;
    if (!document.formFields)
        return fields;
    for (const std::shared_ptr<MenuFormField> &field : *document.formFields)
        if (field)
            fields.push_back(field);
    return fields;
}

// A field of the line by exact name; null when none.
std::shared_ptr<MenuFormField> fieldNamed(const FormHeader &line, const QString &name)
{
    // An absent name equals no text, not even an empty one. Of several fields with the same name
    // the first wins.
    for (const std::shared_ptr<MenuFormField> &field : fieldsOf(line))
        if (field->name == name)
            return field;
    return nullptr;
}

QString dataText(const FormHeader &line, const QString &key)
{
    // Missing data, data that is not an object, an unknown key and a null value all end as the
    // empty text, so a cell stays blank instead of failing.
    if (!line.formData || !line.formData->is_object())
        return QString();
    const Value *v = value::find(*line.formData, key.toStdString());
    if (!v || v->is_null())
        return QString();
    return value::toQString(*v);
}

// One column of the lines table: a field name, or a data key of the first line.
struct Column {
    QString name;
    // When true, the name is looked up among each line's fields; when false, it is a key read
    // straight from the line's data, past any edit text.
    bool byField = true;
};

} // namespace

bool hasContent(const std::optional<QString> &text)
{
    return text && StringExtension::isNotNull(*text);
}

QString documentName(const FormHeader &document)
{
    if (hasContent(document.name))
        return *document.name;
    if (const EntityDefinition *definition = document.entityDefinition.get()) {
        if (hasContent(definition->entityName))
            return foundation::getCapitalWords(*definition->entityName);
        if (hasContent(definition->entityPath))
            return foundation::getCapitalWords(*definition->entityPath);
    }
    return kDocumentHeaderMissing;
}

QString safeFileBase(const QString &documentName)
{
    static const QString special = QStringLiteral("/\\:*?\"<>|");
    QString base;
    base.reserve(documentName.size());
    // Characters are replaced one for one and runs are not merged, so "a / b" becomes "a___b".
    for (const QChar c : FileUtils::withoutBidiControls(documentName)) {
        const bool replaced = c.isSpace() || c.category() == QChar::Other_Control || special.contains(c);
        base += replaced ? QLatin1Char('_') : c;
    }
    // A leading dot hides the file, and ".." would name the folder above.
    for (qsizetype i = 0; i < base.size() && base[i] == QLatin1Char('.'); ++i)
        base[i] = QLatin1Char('_');
    // File systems count a name in bytes (255 at most), and the stamp and extension follow the
    // base: cut at a whole character (never inside a surrogate pair or before a combining mark)
    // so that the base's UTF-8 stays within its share. 100 Chinese characters take 300 bytes.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    // cut is the end of the last whole character that fits; bytes also counts the one being tried.
    // With characters of 3 bytes the 33rd reaches 99 and is kept, the 34th reaches 102 and ends
    // the loop. An empty base has no next boundary and stays empty.
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += QStringView(base).sliced(cut, next - cut).toUtf8().size();
        if (bytes > kMaxFileBaseBytes)
            break;
        cut = next;
    }
    return base.left(cut);
}

QString fileName(const QString &documentName, qint64 epochMs, const QString &extension)
{
    return safeFileBase(documentName) + QLatin1Char('_') + QString::number(epochMs) + QLatin1Char('.') + extension;
}

std::shared_ptr<PrintTemplate> chooseTemplate(const QList<std::shared_ptr<PrintTemplate>> &templates,
                                              const FormHeader &document)
{
    if (templates.isEmpty() || !document.menuPath || !hasContent(document.menuPath->printTemplateCode))
        return nullptr;
    const QString &code = *document.menuPath->printTemplateCode;
    // Searching from the back meets the last match first and can stop there; null entries are
    // passed over.
    for (auto it = templates.crbegin(); it != templates.crend(); ++it)
        if (*it && (*it)->templateCode == code)
            return *it;
    return nullptr;
}

QString title(const PrintTemplate *chosen, const QString &documentName)
{
    if (chosen && hasContent(chosen->documentName))
        return *chosen->documentName;
    return StringExtension::isNotNull(documentName) ? documentName : kDocumentHeaderMissing;
}

std::vector<std::shared_ptr<MenuFormField>> contentHeaderFields(const FormHeader &document, const PrintTemplate *chosen)
{
    const std::vector<std::shared_ptr<MenuFormField>> all = fieldsOf(document);
    std::vector<std::shared_ptr<MenuFormField>> chosenFields;
    if (chosen && hasContent(chosen->contentBody)) {
        // The template's order becomes the printed order, and a name listed twice gives its field
        // twice. Entries are not trimmed, so a blank beside a "|" is part of the name looked for.
        for (const QString &entry : chosen->contentBody->split(QLatin1Char('|'))) {
            const auto it = std::find_if(all.begin(), all.end(), [&](const auto &f) { return f->name == entry; });
            if (it != all.end())
                chosenFields.push_back(*it);
        }
    } else {
        for (const std::shared_ptr<MenuFormField> &field : all)
            if (field->isPrintable.value_or(false))
                chosenFields.push_back(field);
    }
    // The fallback is the whole list also when the template named fields but none matched; the
    // printable flag is not consulted then.
    return chosenFields.empty() ? all : chosenFields;
}

int headerRowLines(const MenuFormField &first, const QString &firstText, const MenuFormField *second,
                   const QString &secondText)
{
    const qsizetype firstLabel = first.label.value_or(QString()).size();
    // From here r only grows, as each check asks whether a text exceeds the r * 16 characters that
    // fit so far. A label of 20 starts at 2; a text of 50 is over 32 and gives (50 + 15) / 16 = 4;
    // a second text of 60 fits within 64 and changes nothing.
    int r = firstLabel > 32 ? linesOf(firstLabel) : 2;
    if (firstText.size() > r * 16)
        r = linesOf(firstText.size());
    if (second) {
        // The name is compared whenever the label has not raised the count, so it also matters
        // beside a label that fits.
        if (second->label && second->label->size() > r * 16)
            r = linesOf(second->label->size());
        else if (second->name && second->name->size() > r * 16)
            r = linesOf(second->name->size());
        if (secondText.size() > r * 16)
            r = linesOf(secondText.size());
    }
    return r;
}

std::shared_ptr<FormHeader> lineSource(const FormHeader &document)
{
    if (!document.childForms)
        return nullptr;
    // The child returned has a non-empty formLines, which lineTable relies on when it reads the
    // size and the first line.
    for (const auto &[key, child] : *document.childForms)
        if (child && child->formLines && !child->formLines->empty())
            return child;
    return nullptr;
}

QString lineFieldText(const FormHeader &line, const MenuFormField &field)
{
    const QString edit = line.fieldTexts ? line.fieldTexts->text(field) : QString();
    if (StringExtension::isNotNull(edit))
        return edit;
    return field.name ? dataText(line, *field.name) : QString();
}

LineTable lineTable(const FormHeader &document, const PrintTemplate *chosen)
{
    LineTable table;
    const std::shared_ptr<FormHeader> source = lineSource(document);
    std::vector<Column> columns;
    if (chosen && hasContent(chosen->contentLine)) {
        for (const QString &entry : chosen->contentLine->split(QLatin1Char('|'))) {
            // The prefix is dropped from the heading only. The column keeps the full entry,
            // because cells are found by exact field name.
            QString heading = entry.startsWith(QLatin1String("vv")) ? entry.mid(2) : entry;
            table.header.push_back(StringExtension::camelToCapitalize(heading));
            columns.push_back({entry, true});
        }
    } else if (source) {
        const std::shared_ptr<FormHeader> firstLine = source->lineAt(0);
        const FormHeader *first = firstLine.get();
        const std::vector<std::shared_ptr<MenuFormField>> fields =
            first ? fieldsOf(*first) : std::vector<std::shared_ptr<MenuFormField>>{};
        // More than 6 fields means that indexes 0 to 6 exist. Otherwise the data is tried: all its
        // entries count towards the limit, but only texts become columns, so 7 entries with 2
        // texts give 2 columns.
        if (fields.size() > 6) {
            for (size_t i = 0; i < 7; ++i) {
                table.header.push_back(fields[i]->label);
                columns.push_back({fields[i]->name.value_or(QString()), true});
            }
        } else if (first && first->formData && first->formData->is_object() && first->formData->size() > 6) {
            for (const auto &[key, v] : first->formData->items()) {
                if (!v.is_string())
                    continue;
                table.header.push_back(QString::fromStdString(key));
                columns.push_back({QString::fromStdString(key), false});
                if (columns.size() == 6)
                    break;
            }
        }
    }
    // Headings from a template stay even without lines: the table then has a header and no rows.
    if (!source)
        return table;
    table.rows.reserve(source->formLines->size());
    // Fields are found by name in each line, not by position, so lines with other fields or
    // another order still match the header. A null line gives a row of blanks and keeps its place.
    for (const std::shared_ptr<FormHeader> &line : source->allLines()) {
        QStringList cells;
        cells.reserve(qsizetype(columns.size()));
        for (const Column &column : columns) {
            if (!line) {
                cells.append(QString());
            } else if (!column.byField) {
                cells.append(dataText(*line, column.name));
            } else if (const std::shared_ptr<MenuFormField> field = fieldNamed(*line, column.name)) {
                cells.append(lineFieldText(*line, *field));
            } else {
                cells.append(QString());
            }
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

double relativeLuminance(const QColor &colour)
{
    // Turns a channel between 0 and 1 into linear light. The weights below add up to 1, so black
    // gives 0 and white 1.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

bool countsAsLight(const QColor &colour)
{
    // True for dark colours: black gives 0.05 squared, 0.0025, and white 1.05 squared, 1.1025. The
    // limit lies at a luminance of about 0.337.
    const double l = relativeLuminance(colour) + 0.05;
    return l * l <= 0.15;
}

QColor textOn(const QColor &colour)
{
    return countsAsLight(colour) ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x37, 0x47, 0x4F);
}

HeaderPlan headerPlan(const PrintTemplate *chosen)
{
    const std::optional<QString> left = chosen ? chosen->pageHeaderLeft : std::nullopt;
    const std::optional<QString> right = chosen ? chosen->pageHeaderRight : std::nullopt;
    const QString logoWord = QStringLiteral("logo");
    // The word is matched in lower case only. A left text without it fills the box beside a logo
    // on the right, and the right text is then ignored.
    if (hasContent(left))
        return left->contains(logoWord) ? HeaderPlan{LogoSide::left, right} : HeaderPlan{LogoSide::right, left};
    if (hasContent(right) && !right->contains(logoWord))
        return {LogoSide::right, right};
    return {LogoSide::right, std::nullopt};
}

double logoHeight(const PrintTemplate *chosen)
{
    // A size of 48 gives 96, while 49 is used as it is.
    return chosen && chosen->logoSize && *chosen->logoSize >= 49 ? double(*chosen->logoSize) : 96.0;
}

double titleSize(const PrintTemplate *chosen)
{
    return chosen && chosen->headerTextSize && *chosen->headerTextSize > 0 ? double(*chosen->headerTextSize) : 24.0;
}

double printTextHeight(const QString &text, bool fullText)
{
    const int lineLength = fullText ? 100 : 16;
    const qsizetype length = text.size();
    // At 16 a line, 33 characters give 3 lines and a height of 48. A full text gets 200 at any
    // length, since its two-line minimum already makes 2 * 100.
    const qsizetype lines = length > 2 * lineLength ? (length + lineLength - 1) / lineLength : 2;
    return std::clamp(double(lines * lineLength), 24.0, 200.0);
}

} // namespace PrintRules
