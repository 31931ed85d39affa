/*
 * Shows a select field as a combo box and can hand its row over to a text input. The constructor
 * builds the row and ends in refresh(), which rebuilds the label, list, selection and swap button
 * from the stored value. The change notifier and each pick by the user lead back there, so the box
 * shows what is stored and not merely what was clicked. Once showAsText() has set m_textField,
 * refresh() returns at once and validation goes to the text input.
 */
#include "ui/fields/select_form_field.h"

#include "core/document/form_header.h"
#include "core/form/field_choices.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"
#include "core/foundation/task.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSelectField, "pontum.fields.select")

SelectFormField::SelectFormField(FieldArgs args, QWidget *parent)
    : FieldControlWidget(std::move(args), parent), m_combo(new QComboBox), m_swap(new QToolButton), m_inputRow(new QHBoxLayout)
{
    m_combo->setObjectName(QStringLiteral("select"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setMaximumWidth(qRound(DeviceDetails::metrics().maxWidthForField));
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_swap->setObjectName(QStringLiteral("viewAsText"));
    m_swap->setToolTip(QStringLiteral("View as text field"));
    m_swap->setAutoRaise(true);
    m_swap->setIcon(MaterialIcon::icon(QStringLiteral("edit_note"), 18, QColor(0, 0, 0, 110)));
    m_inputRow->setContentsMargins(0, 0, 0, 0);
    m_inputRow->setSpacing(4);
    m_inputRow->addWidget(m_combo, 1);
    m_inputRow->addWidget(m_swap);
    m_inputRow->addStretch(1);

    // A given label width counts only above 32, otherwise the common side width is used: 120.4
    // gives 120, while 32 or no width gives sideLabelWidth.
    const int width = m_args.labelWidth && *m_args.labelWidth > 32 ? qRound(*m_args.labelWidth) : FieldLook::sideLabelWidth;
    const FieldLook::RowLabel made = FieldLook::layOutRow(this, m_inputRow, m_args.resultDisplayType == ResultDisplayType::TABLE,
                                                          width, QStringLiteral("selectRow"), Qt::gray, 0.6);
    m_label = made.label;
    m_sideLabel = made.side;
    // activated comes only from a pick by the user, so the setCurrentIndex() in refresh() never
    // writes a value back.
    connect(m_combo, &QComboBox::activated, this, &SelectFormField::onActivated);
    connect(m_swap, &QToolButton::clicked, this, &SelectFormField::showAsText);
    connect(&ScreenState::changeNotifiers(), &ChangeNotifiers::setStateSelectFieldsChanged, this,
            &SelectFormField::refresh);
    // Comes last because refresh() uses the label, combo box and swap button made above.
    refresh();
}

bool SelectFormField::isReadOnly() const
{
    return FieldSelect::isReadOnly(m_args.isReadonly, m_args.recordFormHeader.get(), m_args.entityFormField.get());
}

QString SelectFormField::label() const
{
    return FieldLook::markedLabel(FieldLook::labelOf(m_args, false), m_args.isRequired.value_or(false), isReadOnly());
}

std::optional<QString> SelectFormField::validationMessage() const
{
    // After the swap refresh() no longer updates m_hasValue, so only the text input can tell
    // whether a value is there.
    if (m_textField)
        return m_textField->validationMessage();
    // m_hasValue dates from the last refresh() and means that the value matched a choice. A stored
    // value that matches none therefore counts as missing here.
    if (m_args.isRequired.value_or(false) && !m_hasValue)
        return label() + QStringLiteral(" is required ");
    return std::nullopt;
}

const MenuFormField *SelectFormField::currentField() const
{
    const MenuFormField *given = m_args.entityFormField.get();
    const FormHeader *record = m_args.recordFormHeader.get();
    if (!given || !record || !record->formFields || !record->fieldsSharedBy)
        return given;
    // Matched by name, not by pointer, because the record's copy is a different object from the
    // one in m_args. The first match wins, and with no match the given field stands.
    for (const auto &field : *record->formFields)
        if (field && field->name == given->name)
            return field.get();
    return given;
}

void SelectFormField::refresh()
{
    if (m_textField)
        return;
    const bool readOnly = isReadOnly();
    const bool required = m_args.isRequired.value_or(false);
    if (m_label)
        FieldLook::paintLabel(m_label, label(), FieldLook::labelColor(required, readOnly), m_sideLabel);
    // The list comes from the record's current field, so narrowing shows up, while the value below
    // is looked up with the field in m_args.
    const std::vector<FieldSelect::Choice> choices = FieldSelect::choices(currentField(), m_args.selectList);
    QString current;
    // An exception while reading the value leaves current empty. It is logged and the rebuild goes
    // on, so the control still gets its list.
    try {
        // A select that only writes a caller's controller (no field metadata behind it) shows what
        // the controller holds, so a choice stays chosen.
        if (!m_args.entityFormField && m_args.textEditingController)
            current = m_args.textEditingController->text();
        else
            current = FieldSelect::currentValue(m_args.entityFormField.get(), m_args.fieldTexts(), m_args.eValue);
    } catch (const std::exception &e) {
        qCWarning(lcSelectField) << "e, trace in buildSelectFormField " << e.what();
    }
    // Worked out before the list is filled, since the read-only filter below needs it.
    const std::optional<QString> chosen = FieldSelect::chosenCode(current, choices);
    m_hasValue = chosen.has_value();

    // Clearing and refilling move the current index several times; the block keeps listeners on
    // the combo box from seeing those steps as changes.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const FieldSelect::Choice &c : choices) {
        // A read-only field with a value offers only that value.
        if (readOnly && chosen && c.code != *chosen)
            continue;
        m_combo->addItem(c.text, c.code);
    }
    m_combo->setPlaceholderText(FieldLook::labelOf(m_args, false));
    // Looked up by code because the filter can shift rows: with codes A, B, C and B chosen on a
    // read-only field, only B is added and its row is 0, not 1. Index -1 makes the placeholder
    // show.
    m_combo->setCurrentIndex(chosen ? m_combo->findData(*chosen) : -1);
    const MenuFormField *field = m_args.entityFormField.get();
    // Without a chosen value the swap is offered even on a read-only field. With one, the control
    // must be editable and the field neither disabled nor read-only in its metadata.
    const bool swappable = !chosen || (!readOnly && !(field && (field->isDisabled.value_or(false) || field->isReadonly.value_or(false))));
    m_swap->setVisible(swappable);
}

void SelectFormField::onActivated(int row)
{
    // Copied out of the item first, because a refresh() clears the items.
    const QString code = m_combo->itemData(row).toString();
    if (isReadOnly()) {
        // refresh() recomputes m_hasValue, so the state before it is kept to decide on the notice.
        // The refresh puts the box back on the stored value; a field that had none is reset
        // without a message.
        const bool hadValue = m_hasValue;
        refresh();
        if (hadValue) {
            auto notice = DialogServices::dialogs().showDialogMessage(
                this,
                QStringLiteral("Read only field.\nEither you are not allowed to change the field or you don't have the "
                               "necessary authority to change the value"),
                QStringLiteral("Action not allowed"));
            // The slot cannot wait for the dialog, so the notice runs on by itself.
            task::detach(std::move(notice));
        }
        return;
    }
    // Writing comes before the refresh, which reads the value back and brings the selection,
    // m_hasValue and the swap button into line with it.
    FieldSelect::applyChoice(code, m_args.entityFormField.get(), m_args.fieldTexts(), m_args.textEditingController.get(),
                             m_args.recordFormHeader.get(), m_args.eName);
    refresh();
}

void SelectFormField::showAsText()
{
    // The swap happens once; a second call would empty the layout again and add another text
    // input.
    if (m_textField)
        return;
    if (!m_textController)
        m_textController = std::make_shared<TextController>();
    FieldArgs text;
    text.eName = m_args.eName;
    text.eLabel = m_args.eLabel;
    text.eValue = m_args.eValue;
    text.isReadonly = m_args.isReadonly;
    text.isRequired = m_args.isRequired;
    text.isHidden = m_args.isHidden;
    text.entityPath = m_args.entityPath;
    text.index = m_args.index;
    text.formHeader = m_args.formHeader;
    text.maxLength = m_args.maxLength;
    // Set rather than copied, so the new control is told to be a text field and not a select.
    text.inputType = InputType::textField;
    text.resultDisplayType = m_args.resultDisplayType;
    text.textEditingController = m_textController;
    m_textField = new GenericFormField(std::move(text), this);
    m_textField->setObjectName(QStringLiteral("selectAsText"));
    // The row's own label goes: the text field carries its label.
    QLayout *outer = layout();
    // takeAt() hands over each item, so it must be deleted here. Deleting an item or a nested
    // layout does not delete its widgets: they stay children of this control and have to be
    // hidden, or they would go on showing under the text input. That also keeps m_swap alive while
    // its own clicked signal is still running.
    while (QLayoutItem *item = outer->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->hide();
        else if (QLayout *l = item->layout()) {
            for (int i = 0; i < l->count(); ++i)
                if (QWidget *w = l->itemAt(i)->widget())
                    w->hide();
        }
        delete item;
    }
    // Lifts any height limits and style the select row had, so the text input can set its own size
    // and look.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setStyleSheet(QString());
    outer->addWidget(m_textField);
    m_textField->show();
}
