/*
 * Opens a GenericFormField over a grid cell and carries its text between the row's record and the
 * grid model. install() registers a maker that builds a delegate for a table; createEditor binds
 * the control to the row's edited record or, when there is none, to a text controller started with
 * the cell's text. Enter in the control's input commits, and setModelData then reads the text back
 * and writes it to the model if it changed. Display takes a separate path: initStyleOption swaps a
 * code for its choice's text through a cache kept per column.
 */
#include "ui/fields/field_cell_delegate.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/form/field_choices.h"
#include "core/form/grid_cell_field.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/data_grid_model.h"

#include <QKeyEvent>

namespace {

// Set on the control's input and holding the control itself, so eventFilter can get from the
// watched child to the editor widget that commitData and closeEditor need.
const char *const kCellEditorProperty = "pontumCellEditor";

// The text the cell's control left: in its record's texts, else in the control's own controller.
QString editedText(const GenericFormField &control)
{
    const FieldArgs &args = control.args();
    if (FormFieldTexts *texts = args.fieldTexts(); texts && args.entityFormField)
        return texts->text(*args.entityFormField);
    return args.textEditingController ? args.textEditingController->text() : QString();
}

} // namespace

FieldCellDelegate::FieldCellDelegate(const ZanDataTableOptions &options, QObject *parent)
    : QStyledItemDelegate(parent), m_formHeader(options.formHeader), m_instance(options.instance)
{
    // The form header's definition wins over the table's own; with neither, the entity type stays
    // empty.
    if (m_formHeader && m_formHeader->entityDefinition)
        m_entityType = m_formHeader->entityDefinition->entityType;
    else if (options.entityDefinition)
        m_entityType = options.entityDefinition->entityType;
}

void FieldCellDelegate::install()
{
    GridCellEditors::setMaker([](const ZanDataTableOptions &options, QTableView *body) -> QAbstractItemDelegate * {
        // The table body becomes the delegate's parent, so the delegate is destroyed together with
        // the view it serves.
        return new FieldCellDelegate(options, body);
    });
}

QWidget *FieldCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DataGridModel *>(index.model());
    // Only a DataGridModel can name the edited record; for an index of another model, such as a
    // proxy, the null editor makes the view open nothing.
    if (!model)
        return nullptr;
    const int given = index.data(DataGridModel::GivenIndexRole).toInt();
    const QString key = index.data(DataGridModel::KeyRole).toString();
    const QString cellText = index.data(Qt::EditRole).toString();
    std::shared_ptr<FormHeader> record = model->editedRecordOf(given);
    std::shared_ptr<MenuFormField> field = GridCellField::fieldFor(m_formHeader.get(), given, key);

    FieldPlace place;
    place.index = given;
    place.formHeader = m_formHeader;
    place.resultDisplayType = ResultDisplayType::TABLE;
    place.appInstance = m_instance;
    place.entityType = m_entityType;
    std::shared_ptr<TextController> own;
    // The starting text must be in place before the control is built, because setEditorData does
    // nothing later. A text the record already holds is kept, so reopening a cell does not
    // overwrite an earlier edit.
    if (record) {
        // The record shows what the cell shows when its own text was never set.
        if (!StringExtension::isNotNull(record->fieldTexts->text(*field)) && StringExtension::isNotNull(cellText))
            record->fieldTexts->setText(*field, cellText);
    } else {
        own = std::make_shared<TextController>(cellText);
        place.textEditingController = own;
    }
    FieldArgs args = FieldArgs::forField(field, record, place);
    // Without a record the cell's text is also passed as the value, because some controls start
    // from eValue and not from a controller; a switch, for one, takes its first state from it.
    if (!record)
        args.eValue = cellText;
    auto *control = new GenericFormField(std::move(args), parent);
    // Without a filled background the cell painted beneath would show through the gaps of the
    // control.
    control->setAutoFillBackground(true);
    // Keys typed into the cell go to the control's input; Enter there ends the edit.
    for (QWidget *child : control->findChildren<QWidget *>()) {
        // Only the first child that accepts focus becomes the input; the control's other children,
        // such as further buttons, keep their own handling of Enter.
        if (child->focusPolicy() != Qt::NoFocus) {
            control->setFocusProxy(child);
            child->setProperty(kCellEditorProperty, QVariant::fromValue(static_cast<QObject *>(control)));
            child->installEventFilter(const_cast<FieldCellDelegate *>(this));
            break;
        }
    }
    return control;
}

void FieldCellDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // The control reads its record (or its own controller) itself.
}

void FieldCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *control = qobject_cast<GenericFormField *>(editor);
    if (!control)
        return;
    const QString text = editedText(*control);
    // An unchanged text is not written, so opening and closing a cell causes no model edit: "10"
    // left as "10" stops here, while "12" goes on to setData.
    if (text != index.data(Qt::EditRole).toString())
        model->setData(index, text, Qt::EditRole);
}

void FieldCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

// Filled on the first request for a column, using the field of whichever row asked first; later
// rows reuse that answer. Columns that are not select lists store an empty hash, so painting does
// not look their field up again. The reference points into m_choices, so use it before another
// call can insert an entry.
const QHash<QString, QString> &FieldCellDelegate::choicesOf(const QString &key, int givenRow) const
{
    auto it = m_choices.find(key);
    if (it == m_choices.end()) {
        QHash<QString, QString> shown;
        const std::shared_ptr<MenuFormField> field = GridCellField::fieldFor(m_formHeader.get(), givenRow, key);
        if (field && field->inputType == InputType::select)
            for (const FieldSelect::Choice &choice : FieldSelect::choices(field.get(), nullptr))
                shown.insert(choice.code, choice.text);
        it = m_choices.insert(key, shown);
    }
    return *it;
}

// Changes only the text shown. With a choice of code "A" and text "Active", the cell reads
// "Active" while the model, and so createEditor, still has "A". A code without a choice is shown
// as it is. The base call comes first because it fills option->text, which is the key of the
// search.
void FieldCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString key = index.data(DataGridModel::KeyRole).toString();
    if (key.isEmpty())
        return;
    const QHash<QString, QString> &choices = choicesOf(key, index.data(DataGridModel::GivenIndexRole).toInt());
    if (const auto found = choices.constFind(option->text); found != choices.constEnd())
        option->text = *found;
}

bool FieldCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Objects without the property, such as the editor widget that the view itself watches, keep
    // Qt's usual handling of Tab, Escape and lost focus.
    auto *editor = qobject_cast<QWidget *>(watched->property(kCellEditorProperty).value<QObject *>());
    if (!editor)
        return QStyledItemDelegate::eventFilter(watched, event);
    // The control's input: its focus moves to pickers and pop-ups of the control, which must not
    // end the edit; only Enter does (or moving to another cell).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commit comes before close: committing makes the view call setModelData, which needs
            // the editor alive, and closing lets the view dispose of it. Returning true keeps the
            // same Enter from also reaching the input.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return false;
}
