#include "core/reports/export_csv.h"

#include "core/reports/print_rules.h"
#include "core/search/result_export.h"

namespace ExportCsv {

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
            text += cell ? ResultExport::csvCell(*cell, guardFormulas) : QStringLiteral("null");
        }
    }
    return text;
}

} // namespace ExportCsv
