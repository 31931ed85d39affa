#include "core/search/result_export.h"

#include "core/foundation/file_utils.h"
#include "core/session/settings_state.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <unordered_map>

namespace ResultExport {
namespace {

QString csvCellText(const Value &v)
{
    return v.is_null() ? QString() : value::toQString(v);
}

// A signed decimal number ("-1", "+2.50", "-.5", "-1e3"): a spreadsheet reads it as a number, never
// as a formula, so it is written as it is and amounts open as numbers.
bool isPlainNumber(const QString &cell)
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

} // namespace

QString csvCell(QString cell, bool guardFormulas)
{
    if (guardFormulas && !cell.isEmpty()) {
        const QChar first = cell.front();
        // A spreadsheet also runs a formula after a leading tab or carriage return.
        const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                                  first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
        if (formulaStart && !isPlainNumber(cell))
            cell.prepend(QLatin1Char('\''));
    }
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n')) ||
        cell.contains(QLatin1Char('\r'))) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

std::vector<QStringList> csvRows(const std::vector<Value> &items)
{
    // Each name's column, so that a row is laid out in one walk over its own fields: the export
    // stays linear in the cells however wide the rows are.
    QStringList header;
    std::unordered_map<std::string, qsizetype> columnOf;
    for (const Value &item : items) {
        if (!item.is_object())
            continue;
        for (const auto &[key, v] : item.items()) {
            if (columnOf.try_emplace(key, header.size()).second)
                header.append(QString::fromStdString(key));
        }
    }
    std::vector<QStringList> rows;
    if (header.isEmpty())
        return rows;
    rows.reserve(items.size() + 1);
    rows.push_back(header);
    std::vector<const Value *> cells;
    for (const Value &item : items) {
        if (!item.is_object())
            continue;
        cells.assign(size_t(header.size()), nullptr);
        for (const auto &[key, v] : item.items())
            cells[size_t(columnOf.at(key))] = &v;
        QStringList line;
        line.reserve(header.size());
        for (const Value *v : cells)
            line.append(v ? csvCellText(*v) : QString());
        rows.push_back(std::move(line));
    }
    return rows;
}

QString csvText(const std::vector<QStringList> &rows, bool guardFormulas)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString &cell : row)
            cells.append(csvCell(cell, guardFormulas));
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text;
}

QString safeNamePart(const QString &text)
{
    QString safe;
    for (const QChar c : text) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                             c == QLatin1Char('.') || c == QLatin1Char('-');
        safe += allowed ? c : QLatin1Char('_');
    }
    return safe.left(80);
}

QString fileName(const QString &pathUrl, qint64 epochMs)
{
    return QStringLiteral("search_result_") + safeNamePart(pathUrl) + QLatin1Char('_') + QString::number(epochMs) +
           QStringLiteral(".csv");
}

QString exportFolder()
{
    if (const auto &prefs = SettingsState::instance().prefs) {
        const QString set = prefs->value(exportFolderKey).toString().trimmed();
        if (!set.isEmpty())
            return set;
    }
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

bool formulaGuard()
{
    const auto &prefs = SettingsState::instance().prefs;
    if (!prefs || !prefs->contains(formulaGuardKey))
        return true;
    const QString text = prefs->value(formulaGuardKey).toString().trimmed().toLower();
    return !(text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("off"));
}

Written writePage(const std::vector<Value> &items, const QString &pathUrl, const QString &folder, qint64 epochMs,
                  bool guardFormulas)
{
    if (folder.isEmpty())
        return {std::nullopt, QStringLiteral("No export folder is set")};
    if (!QDir().mkpath(folder))
        return {std::nullopt, QStringLiteral("The export folder cannot be made: ") + folder};
    const QByteArray contents = csvText(csvRows(items), guardFormulas).toUtf8();
    // An existing file of the same name is never replaced: a taken stamp moves to the next free one.
    constexpr int kNameAttempts = 1000;
    for (qint64 stamp = epochMs; stamp < epochMs + kNameAttempts; ++stamp) {
        const QString path = QDir(folder).filePath(fileName(pathUrl, stamp));
        if (QFileInfo::exists(path))
            continue;
        switch (FileUtils::writeIfAbsent(path, contents)) {
        case FileUtils::NewFileWrite::written: return {path, QString()};
        case FileUtils::NewFileWrite::nameTaken: continue;
        case FileUtils::NewFileWrite::failed: return {std::nullopt, QStringLiteral("The file cannot be written: ") + path};
        }
    }
    return {std::nullopt, QStringLiteral("No free file name is left in ") + folder};
}

} // namespace ResultExport
