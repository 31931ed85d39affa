#include "ui/kit/data_grid_model.h"

#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

int widthByName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String("date")) || lower.endsWith(QLatin1String("time")) ? 160 : 100;
}

struct IconToken {
    const char *token;
    const char *tooltip;
    QColor color;
};

const IconToken *iconToken(const QString &text)
{
    static const IconToken tokens[] = {{"qv_icon_pass", "Pass", QColor(0x4C, 0xAF, 0x50)},
                                       {"qv_icon_fail", "Fail", QColor(0xFF, 0x52, 0x52)},
                                       {"qv_icon_unknown", "UnKnown", QColor(0x9E, 0x9E, 0x9E)},
                                       {"qv_icon_not_evaluated", "Not evaluated", QColor(0x9E, 0x9E, 0x9E)}};
    for (const IconToken &t : tokens)
        if (text == QLatin1String(t.token))
            return &t;
    return nullptr;
}

// A small round mark in the token's colour: a tick, a cross or an exclamation mark.
QIcon tokenIcon(const IconToken &t)
{
    static QHash<QString, QIcon> cache;
    const QString key = QString::fromLatin1(t.token);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(t.color, 2.5));
    painter.drawEllipse(QRectF(2, 2, 24, 24));
    const QString tok = key;
    if (tok.endsWith(QLatin1String("pass"))) {
        painter.drawPolyline(QPolygonF({QPointF(8, 14.5), QPointF(12.5, 19), QPointF(20, 9.5)}));
    } else if (tok.endsWith(QLatin1String("fail"))) {
        painter.drawLine(QPointF(9.5, 9.5), QPointF(18.5, 18.5));
        painter.drawLine(QPointF(18.5, 9.5), QPointF(9.5, 18.5));
    } else if (tok.endsWith(QLatin1String("not_evaluated"))) {
        // Neutral: a dash, neither a tick nor a warning.
        painter.drawLine(QPointF(9, 14), QPointF(19, 14));
    } else {
        painter.drawLine(QPointF(14, 8), QPointF(14, 16));
        painter.drawPoint(QPointF(14, 20));
    }
    painter.end();
    return cache[key] = QIcon(pixmap);
}

std::shared_ptr<MenuFormField> findField(const std::vector<std::shared_ptr<MenuFormField>> &fields, const QString &name)
{
    for (const auto &f : fields)
        if (f && f->name && *f->name == name)
            return f;
    return nullptr;
}

} // namespace

int gridColumnWidth(const MenuFormField *field, int defaultWidth, const std::optional<QString> &fieldName,
                    ZanDataTableType type, bool readOnlyTable)
{
    if (!field && !fieldName)
        return defaultWidth;
    if (field && type == ZanDataTableType::form && !readOnlyTable && !field->isReadonly.value_or(false) &&
        field->inputType) {
        switch (*field->inputType) {
        case InputType::date:
        case InputType::dateTime:
        case InputType::time:
        case InputType::select:
        case InputType::defferedSelect:
            return 160;
        case InputType::number:
        case InputType::switchField:
            return 100;
        default:
            break;
        }
    }
    const QString name = field && field->name ? *field->name : fieldName.value_or(QString());
    return widthByName(name);
}

std::vector<int> filterGridRows(const std::vector<Value> &rows, const std::vector<int> &shown, const GridFilters &filters)
{
    std::vector<int> kept;
    kept.reserve(shown.size());
    std::vector<std::string> keys;
    QStringList needles;
    for (const auto &[name, text] : filters) {
        keys.push_back(name.toStdString());
        needles << text;
    }
    for (int index : shown) {
        const Value &row = rows.at(static_cast<size_t>(index));
        if (!row.is_object())
            continue;
        bool keep = true;
        for (size_t f = 0; keep && f < keys.size(); ++f) {
            const auto it = row.find(keys[f]);
            keep = it != row.end() && !it->is_null() &&
                   DataGridModel::cellText(*it).contains(needles[static_cast<qsizetype>(f)], Qt::CaseInsensitive);
        }
        if (keep)
            kept.push_back(index);
    }
    return kept;
}

DataGridModel::DataGridModel(ZanDataTableType type, QObject *parent) : QAbstractTableModel(parent), m_type(type) {}

QString DataGridModel::cellText(const Value &v)
{
    return v.is_null() ? QString() : value::toQString(v);
}

void DataGridModel::setRows(std::vector<Value> rows, std::shared_ptr<FormHeader> formHeader)
{
    beginResetModel();
    m_ownRows = std::make_shared<std::vector<Value>>(std::move(rows));
    m_rows = m_ownRows;
    m_formHeader = std::move(formHeader);
    rowsReplaced();
    endResetModel();
}

void DataGridModel::setSharedRows(std::shared_ptr<const std::vector<Value>> rows, std::shared_ptr<FormHeader> formHeader)
{
    beginResetModel();
    m_ownRows.reset();
    m_rows = rows ? std::move(rows) : std::make_shared<const std::vector<Value>>();
    m_formHeader = std::move(formHeader);
    rowsReplaced();
    endResetModel();
}

void DataGridModel::rowsReplaced()
{
    const std::vector<Value> &rows = *m_rows;
    m_lastCell = {};
    m_invalid = std::any_of(rows.begin(), rows.end(), [](const Value &r) { return !r.is_object(); });
    m_shown.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        m_shown[i] = static_cast<int>(i);
    buildColumns();
}

bool DataGridModel::applyFilter(const GridFilters &filters)
{
    GridFilters usable;
    for (const auto &f : filters)
        if (StringExtension::isNotNull(f.second))
            usable.append(f);
    std::vector<int> next;
    if (usable.isEmpty()) {
        next.resize(m_rows->size());
        for (size_t i = 0; i < m_rows->size(); ++i)
            next[i] = static_cast<int>(i);
    } else {
        next = filterGridRows(*m_rows, m_shown, usable);
        if (next.empty() && !m_rows->empty())
            return false;
    }
    beginResetModel();
    m_shown = std::move(next);
    endResetModel();
    return true;
}

std::shared_ptr<FormHeader> DataGridModel::lineOf(int givenIndex) const
{
    if (!m_formHeader || !m_formHeader->formLines || givenIndex < 0 ||
        static_cast<size_t>(givenIndex) >= m_formHeader->formLines->size())
        return nullptr;
    return m_formHeader->lineAt(static_cast<size_t>(givenIndex));
}

std::shared_ptr<FormHeader> DataGridModel::editedRecordOf(int givenIndex) const
{
    if (auto line = lineOf(givenIndex))
        return line;
    // A record shown as the grid's one row (a single-record tab) is its own line.
    const bool withoutLines = m_formHeader && (!m_formHeader->formLines || m_formHeader->formLines->empty());
    return withoutLines && givenIndex == 0 && m_rows->size() == 1 ? m_formHeader : nullptr;
}

std::shared_ptr<MenuFormField> DataGridModel::columnField(const QString &key) const
{
    if (!m_formHeader)
        return nullptr;
    if (m_formHeader->formLines && !m_formHeader->formLines->empty()) {
        const std::shared_ptr<FormHeader> first = m_formHeader->lineAt(0);
        return first && first->formFields ? findField(*first->formFields, key) : nullptr;
    }
    return m_formHeader->formFields ? findField(*m_formHeader->formFields, key) : nullptr;
}

void DataGridModel::buildColumns()
{
    m_columns.clear();
    m_columnKeys.clear();
    if (m_shown.empty() || m_invalid)
        return;
    const Value &first = m_rows->at(static_cast<size_t>(m_shown.front()));
    for (auto it = first.begin(); it != first.end(); ++it) {
        GridColumn column;
        column.key = QString::fromStdString(it.key());
        const auto field = columnField(column.key);
        if (field) {
            column.label = field->label && !field->label->isEmpty() ? *field->label : column.key;
            column.inputType = field->inputType;
            column.readOnly = field->isReadonly.value_or(false);
        } else {
            column.label = column.key.startsWith(QLatin1String("vv")) ? column.key.mid(2) : column.key;
            column.inputType = InputType::text;
        }
        column.width = m_type == ZanDataTableType::form ? gridColumnWidth(field.get(), 100, column.key, m_type)
                                                        : gridColumnWidth(nullptr, 100, column.key, m_type);
        m_columns.append(column);
        m_columnKeys.push_back(it.key());
    }
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size()) + 1;
}

const DataGridModel::CellShown &DataGridModel::cellShown(int given, int column) const
{
    if (m_lastCell.given == given && m_lastCell.column == column)
        return m_lastCell;
    const Value &row = (*m_rows)[static_cast<size_t>(given)];
    const auto it = row.find(m_columnKeys[static_cast<size_t>(column)]);
    CellShown cell{given, column, it == row.end() ? QString() : cellText(*it), {}, {}, {}};
    if (const IconToken *token = iconToken(cell.text)) {
        cell.decoration = tokenIcon(*token);
        cell.toolTip = QString::fromLatin1(token->tooltip);
    } else {
        cell.display = cell.text;
    }
    m_lastCell = std::move(cell);
    return m_lastCell;
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int given = m_shown[static_cast<size_t>(index.row())];
    if (role == GivenIndexRole)
        return given;
    if (index.column() == 0)
        return {};
    const int column = index.column() - 1;
    switch (role) {
    case KeyRole:
        return m_columns.at(column).key;
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
        return cellShown(given, column).display;
    case Qt::EditRole:
        return cellShown(given, column).text;
    case Qt::DecorationRole:
        return cellShown(given, column).decoration;
    case Qt::ToolTipRole:
        return cellShown(given, column).toolTip;
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("Actions");
    if (section - 1 >= m_columns.size())
        return {};
    return foundation::getCapitalWords(m_columns.at(section - 1).label);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() > 0 && m_type == ZanDataTableType::form &&
        !m_columns.at(index.column() - 1).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int given = m_shown[static_cast<size_t>(index.row())];
    const QString key = m_columns.at(index.column() - 1).key;
    const QString text = value.toString();
    // Rows shared with their owner are copied before the first edit: the owner keeps its own.
    if (!m_ownRows) {
        m_ownRows = std::make_shared<std::vector<Value>>(*m_rows);
        m_rows = m_ownRows;
    }
    (*m_ownRows)[static_cast<size_t>(given)][key.toStdString()] = text.toStdString();
    m_lastCell = {};
    // The edit belongs to this row's own record, whatever the filter left on screen, and is marked
    // there as a field control marks it: the save roads send only what is marked changed.
    if (const auto record = editedRecordOf(given))
        FormFieldUpdate::writeCellEdit(*record, key, text);
    Q_EMIT dataChanged(index, index);
    Q_EMIT cellEdited(given, key, text);
    return true;
}
