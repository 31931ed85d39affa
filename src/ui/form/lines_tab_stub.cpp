/*
 * Shows a tab's lines in a read-only table in two passes: the first gathers the columns from the
 * keys of the lines, the second looks up each column in each line.
 */
#include "ui/form/lines_tab_stub.h"

#include "core/foundation/capital_words.h"
#include "ui/form/record_layouts.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

QWidget *makeLinesTabBody(const RecordContext &, const Value &records, QWidget *parent)
{
    QStringList columns;
    for (const Value &line : records) {
        // Such a line adds no column but still counts as a row below.
        if (!line.is_object())
            continue;
        for (auto it = line.begin(); it != line.end(); ++it) {
            const QString key = fromStd(it.key());
            // The columns are the union of the keys in the order first met: lines with a, b and
            // then b, c give a, b, c. A nested object or array adds none.
            if (!it.value().is_structured() && !columns.contains(key))
                columns << key;
        }
    }
    auto *table = new QTableWidget(static_cast<int>(records.size()), static_cast<int>(columns.size()), parent);
    table->setObjectName(QStringLiteral("linesTable"));
    QStringList headers;
    // Only the label is reworded; the cells are looked up by the raw key.
    for (const QString &column : columns)
        headers << GlobalStates::getCapitalWords(column).trimmed();
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->setStyleSheet(QStringLiteral("QTableWidget { background: white; gridline-color: #ECEFF1; }"
                                        " QHeaderView::section { background: #ECEFF1; padding: 6px; border: none;"
                                        " font-weight: 600; }"));
    for (int row = 0; row < static_cast<int>(records.size()); ++row) {
        const Value &line = records[static_cast<std::size_t>(row)];
        for (int column = 0; column < columns.size(); ++column) {
            const Value *cell = value::find(line, toStd(columns.at(column)));
            // A line without the key gets an empty cell.
            table->setItem(row, column, new QTableWidgetItem(cell ? value::toQString(*cell) : QString()));
        }
    }
    // Widths are measured from the contents, so the cells must be filled first.
    table->resizeColumnsToContents();
    return table;
}
