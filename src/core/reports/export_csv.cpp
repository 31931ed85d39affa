#include "core/reports/export_csv.h"

#include "core/reports/export_file.h"
#include "core/reports/print_rules.h"

#include <algorithm>
#include <unordered_map>

namespace ExportCsv {

namespace {

// A signed decimal number ("-1", "+2.50", "-.5", "-1e3"): a spreadsheet reads it as a number, never
// as a formula, so it is written as it is and amounts open as numbers.
bool isPlainNumber(QStringView cell)
{
    qsizetype i = 0;
    const qsizetype n = cell.size();
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype at = from;
        while (at < n && cell[at] >= QLatin1Char('0') && cell[at] <= QLatin1Char('9'))
            ++at;
        return at - from;
    };
    if (i < n && (cell[i] == QLatin1Char('-') || cell[i] == QLatin1Char('+')))
        ++i;
    qsizetype digits = digitsFrom(i);
    i += digits;
    if (i < n && cell[i] == QLatin1Char('.')) {
        ++i;
        const qsizetype fraction = digitsFrom(i);
        i += fraction;
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (i < n && (cell[i] == QLatin1Char('e') || cell[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (cell[i] == QLatin1Char('-') || cell[i] == QLatin1Char('+')))
            ++i;
        const qsizetype exponent = digitsFrom(i);
        if (exponent == 0)
            return false;
        i += exponent;
    }
    return i == n;
}

// Whether a spreadsheet would run this text (a whole cell, or a part of one after a ";") as a
// formula. A spreadsheet also runs one after a leading tab or carriage return.
bool startsFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                              first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    return formulaStart && !isPlainNumber(text);
}

std::optional<QString> cellOf(const Value &v)
{
    if (v.is_null())
        return std::nullopt;
    return value::toQString(v);
}

} // namespace

std::vector<Row> formRows(const FormHeader &document)
{
    const PrintRules::LineTable table = PrintRules::lineTable(document, nullptr);
    std::vector<Row> rows;
    rows.reserve(table.rows.size() + 1);
    rows.emplace_back(table.header.begin(), table.header.end());
    for (const QStringList &cells : table.rows)
        rows.emplace_back(cells.begin(), cells.end());
    return rows;
}

std::vector<Row> rowsFor(const FormHeader *document, const std::vector<Row> &given)
{
    if (!given.empty())
        return given;
    if (!document)
        return {Row{QStringLiteral("No data found")}};
    return formRows(*document);
}

QString documentName(const std::optional<QString> &given, const FormHeader *document)
{
    if (given)
        return *given;
    return document ? PrintRules::documentName(*document) : QStringLiteral("Document Header Missing");
}

std::vector<Row> resultRows(const std::vector<Value> &items)
{
    const auto first = std::find_if(items.cbegin(), items.cend(), [](const Value &item) { return item.is_object(); });
    if (first == items.cend())
        return {};
    // Each name's column, so that a record is laid out in one walk over its own fields: the
    // export stays linear in the cells however wide the records are.
    std::unordered_map<std::string, std::size_t> columnOf;
    Row header;
    for (const auto &entry : first->items()) {
        if (columnOf.try_emplace(entry.key(), header.size()).second)
            header.emplace_back(QString::fromStdString(entry.key()));
    }
    const std::size_t named = header.size();
    std::vector<Row> rows;
    rows.reserve(items.size() + 1);
    rows.push_back(std::move(header));
    for (const Value &item : items) {
        if (!item.is_object())
            continue;
        Row row(named); // a name the record lacks stays a missing cell, written null
        for (const auto &entry : item.items()) {
            const auto column = columnOf.find(entry.key());
            if (column != columnOf.end())
                row[column->second] = cellOf(entry.value());
            else
                row.push_back(cellOf(entry.value())); // a field the first record lacks still goes out
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString csvCell(QString cell, bool guardFormulas)
{
    if (guardFormulas && !cell.isEmpty()) {
        QString guarded;
        qsizetype from = 0;
        bool changed = false;
        // The cell itself, then each part after a ";".
        while (true) {
            const qsizetype semicolon = cell.indexOf(QLatin1Char(';'), from);
            const QStringView part = QStringView(cell).sliced(from, (semicolon < 0 ? cell.size() : semicolon) - from);
            if (startsFormula(part)) {
                guarded += QLatin1Char('\'');
                changed = true;
            }
            guarded += part;
            if (semicolon < 0)
                break;
            guarded += QLatin1Char(';');
            from = semicolon + 1;
        }
        if (changed)
            cell = std::move(guarded);
    }
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n')) ||
        cell.contains(QLatin1Char('\r'))) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

QString csvText(const std::vector<Row> &rows, bool guardFormulas)
{
    QString text;
    bool firstRow = true;
    for (const Row &row : rows) {
        if (!firstRow)
            text += QStringLiteral("\r\n");
        firstRow = false;
        bool firstCell = true;
        for (const std::optional<QString> &cell : row) {
            if (!firstCell)
                text += QLatin1Char(',');
            firstCell = false;
            text += cell ? csvCell(*cell, guardFormulas) : QStringLiteral("null");
        }
    }
    return text;
}

Written writeResultPage(const std::vector<Value> &items, const QString &pathUrl, const QString &folder, qint64 epochMs,
                        bool guardFormulas)
{
    const QString name = documentName(QStringLiteral("search_result_") + pathUrl, nullptr);
    const QString text = csvText(rowsFor(nullptr, resultRows(items)), guardFormulas);
    ExportFile::Written written = ExportFile::write(folder, name, QStringLiteral("csv"), epochMs, text.toUtf8());
    return {std::move(written.path), std::move(written.error)};
}

} // namespace ExportCsv
