/*
 * Shows one search field: a condition box, a text input and buttons for the list of values and the
 * scanner. The text passes through a TextController, taken from the document's field texts where
 * there are any and otherwise owned by the control. refresh() picks that controller and brings the
 * widgets in line with the arguments. User input goes the other way: onEdited() records the text
 * in the form header, while onConditionChosen() records the condition in the separate search
 * criteria header, from which currentCondition() reads it back. The list and scan coroutines can
 * outlive the control, so they check for it after waiting.
 */
#include "ui/fields/search_form_field.h"

#include "core/session/settings_state.h"

#include "core/document/form_header.h"
#include "core/form/field_lov.h"
#include "core/form/field_platform.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/path_params.h"
#include "core/net/query_dialects.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "ui/fields/field_label_layout.h"
#include "ui/fields/rest_dialog.h"
#include "ui/fields/underlined_input.h"
#include "ui/kit/material_icon.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcSearchField, "pontum.fields.search")

namespace {
// The path in the criteria header's changed data under which conditions are kept.
// currentCondition() and onConditionChosen() must use the same one, or a chosen condition would
// not be found again.
const QString kSearchCriteria = QStringLiteral("search_criteria");

QToolButton *searchIconButton(const QString &icon, int size, const QString &key, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // Reached by Tab like any control; a click leaves the focus in the input.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcon::icon(icon, size, QColor(0, 0, 0, 138)));
    button->setIconSize(QSize(size, size));
    return button;
}
// The condition box. Its size needs no measuring by the combo box itself, which a combo box does
// again at each change of its style or font while the screen is made: its height is its text's,
// as a combo box of entries without icons works it out, and its width is set once from its
// widest entry, so every condition reads whole ("!Contains" beside "Contains").
class ConditionBox : public QComboBox {
public:
    // `leastWidth`: the width the row gives the box; it grows past it when an entry needs more.
    explicit ConditionBox(int leastWidth)
    {
        setObjectName(QStringLiteral("conditionSelect"));
        for (const SearchDialects::ConditionChoice &c : SearchDialects::getSearchCriteriaSelectItems())
            addItem(c.label, c.key);
        // Has to follow the loop above, because it measures the entries already added.
        fitWidestEntry(leastWidth);
    }

    // A text width of 0 is enough here: the width is fixed by fitWidestEntry(), so only the height
    // of this hint matters.
    [[nodiscard]] QSize sizeHint() const override { return sizeFor(0); }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void fitWidestEntry(int leastWidth)
    {
        const QFontMetricsF metrics(font());
        qreal widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
        // sizeFor() adds the room the style needs for frame and arrow to the bare text width. The
        // larger of the two wins: with a least width of 70 and a widest entry that needs 96, the
        // box is 96 wide.
        setFixedWidth(std::max(leastWidth, sizeFor(qCeil(widest)).width()));
    }

    [[nodiscard]] QSize sizeFor(int textWidth) const
    {
        // The text height is rounded up, held to at least 14 and given 2 more: a font height of
        // 16.4 gives 19, one of 11 gives 16.
        const QSize text(textWidth, std::max(qCeil(QFontMetricsF(fontMetrics()).height()), 14) + 2);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
    }
};

} // namespace

// The layout is chosen once from the device width: at 360 or less the label sits above the input,
// from 361 on beside it. The widgets are made in the initializer list, since the body puts them
// straight into the row.
SearchFormField::SearchFormField(FieldArgs args, QWidget *parent)
    : FieldControlWidget(std::move(args), parent), m_wide(DeviceDetails::metrics().deviceWidth > 360),
      m_conditions(new ConditionBox(qRound(DeviceDetails::defaultFontSize() * 5))), m_input(new UnderlinedInput(SettingsState::instance().primaryColor)),
      m_lovButton(searchIconButton(QStringLiteral("arrow_drop_down"), qRound(DeviceDetails::fontUnitSize() * 16),
                                   QStringLiteral("lovButton"), QStringLiteral("Show the list of values"))),
      m_scanButton(searchIconButton(QStringLiteral("photo_camera"), qRound(DeviceDetails::defaultFontSize() * 0.9 + 6),
                                    QStringLiteral("scanButton"), QStringLiteral("Scan")))
{
    m_input->setObjectName(QStringLiteral("searchInput"));
    // QLineEdit cuts texts at 32767 characters by default, so the limit is raised for long search
    // values.
    m_input->setMaxLength(999999);

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(8);
    inputRow->addWidget(m_conditions);
    inputRow->addSpacing(8);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_lovButton);
    inputRow->addWidget(m_scanButton);

    if (m_wide) {
        // On a phone the label box is narrower (its text wraps), so the value box keeps room.
        const bool phone = DeviceDetails::metrics().deviceWidth < 600;
        m_label = FieldLook::labelBesideInput(this, inputRow, phone ? 110 : FieldLook::sideLabelWidth);
        // Follows the font size, so larger text gets a taller row: a size of 14 gives 42 pixels.
        setFixedHeight(qRound(DeviceDetails::defaultFontSize() * 3));
    } else {
        m_label = FieldLook::labelAboveInput(this, inputRow, QMargins(8, 4, 8, 0));
        setFixedHeight(FieldLook::fieldRowHeight());
    }
    setObjectName(QStringLiteral("searchRow"));
    FieldLook::setBottomLine(this, Qt::black, 0.38);

    // activated and textEdited fire for the user's actions, not for setCurrentIndex() or
    // setText(). That is why refresh() can fill the widgets without recording anything as a
    // change.
    connect(m_conditions, &QComboBox::activated, this, &SearchFormField::onConditionChosen);
    connect(m_input, &QLineEdit::textEdited, this, &SearchFormField::onEdited);
    // The title is worked out at the click, so it follows arguments that have changed since the
    // control was made.
    connect(m_lovButton, &QToolButton::clicked, this, [this] { task::detach(fetchDeferredSelectPopup(label())); });
    connect(m_scanButton, &QToolButton::clicked, this, [this] { task::detach(scan()); });
    // Comes last, as it paints the label and fills the widgets made above.
    refresh();
}

// A required field is marked around its name: "Supplier" becomes "* Supplier " with a space at the
// end.
QString SearchFormField::label() const
{
    const QString plain = FieldLook::labelOf(m_args, false);
    return m_args.isRequired.value_or(false) ? QStringLiteral("* ") + plain + QLatin1Char(' ') : plain;
}

// Walks the nested values by condition path, row index as text, then field name; for row 2 that is
// "search_criteria", "2", eName. A missing header or step gives an empty string, which means no
// recorded condition.
QString SearchFormField::currentCondition() const
{
    const FormHeader *criteria = m_args.searchCriteriaHeader.get();
    if (!criteria || !criteria->changedData)
        return QString();
    const Value *path = value::find(*criteria->changedData, toStd(kSearchCriteria));
    const Value *row = path ? value::find(*path, std::to_string(m_args.index)) : nullptr;
    const Value *word = row ? value::find(*row, toStd(m_args.eName)) : nullptr;
    return word ? value::toQString(*word) : QString();
}

// Looks at the controller's text alone. A chosen condition does not satisfy a required field.
std::optional<QString> SearchFormField::validationMessage() const
{
    if (m_args.isRequired.value_or(false) && (!m_controller || m_controller->text().isEmpty()))
        return label() + QStringLiteral(" is required ");
    return std::nullopt;
}

// Can run again at any time: it picks the controller, applies the value from the arguments, then
// updates the widgets. The order matters, as the later steps read the controller's text.
void SearchFormField::refresh()
{
    MenuFormField *field = m_args.entityFormField.get();
    FormFieldTexts *texts = m_args.fieldTexts();
    TextController *next = nullptr;
    if (field && texts) {
        m_formController = texts->holder(*field);
        next = m_formController.get();
    } else {
        // The own controller is made once and kept, so its text survives further refreshes.
        if (!m_ownController)
            m_ownController = std::make_unique<TextController>();
        next = m_ownController.get();
    }
    // Connected only when the controller changes; otherwise each refresh would add one more
    // connection. The old controller is cut off from the input, so its later changes no longer
    // show up here.
    if (next != m_controller) {
        if (m_controller)
            disconnect(m_controller, nullptr, m_input, nullptr);
        m_controller = next;
        connect(m_controller, &TextController::textChanged, m_input, [this](const QString &text) {
            // While the user types, the controller sends back the text the input already holds.
            // Setting it again would move the cursor to the end.
            if (m_input->text() != text)
                m_input->setText(text);
        });
    }
    // A value in the arguments replaces the controller's text on each refresh, including what was
    // typed; without one the text stays.
    if (m_args.eValue)
        m_controller->setText(*m_args.eValue);
    // The word "null" counts as no value. The check comes after the value is applied, so it covers
    // a "null" from the arguments too.
    if (m_controller->text() == QStringLiteral("null"))
        m_controller->clear();
    const bool readOnly = m_args.isReadonly.value_or(false);
    const bool required = m_args.isRequired.value_or(false);
    FieldLook::paintLabel(m_label, label(), FieldLook::labelColor(required, readOnly), m_wide);
    // Needed for a controller that already held its text when it was connected, since it sends no
    // change signal for that.
    if (m_input->text() != m_controller->text())
        m_input->setText(m_controller->text());
    m_input->setReadOnly(readOnly);
    const QSignalBlocker block(m_conditions);
    // findData() gives -1 for a condition the box does not know, and the first entry is shown
    // instead.
    m_conditions->setCurrentIndex(std::max(0, m_conditions->findData(currentCondition())));
    m_conditions->setEnabled(!readOnly);
    // hideScanner takes away both buttons, not just the scanner's. The list button also needs a
    // path to load its values from.
    const bool buttons = !readOnly && !m_args.hideScanner.value_or(false);
    m_lovButton->setVisible(buttons && m_args.defferedSelectListPath && StringExtension::isNotNull(*m_args.defferedSelectListPath));
    m_scanButton->setVisible(buttons);
}

// Records the key of the entry, not its label, because currentCondition() is matched against the
// keys. Without a criteria header the choice shows in the box but is stored nowhere.
void SearchFormField::onConditionChosen(int row)
{
    if (!m_args.searchCriteriaHeader)
        return;
    try {
        FormFieldUpdate::updateOnChangedData(m_args.eName, toStd(m_conditions->itemData(row).toString()), kSearchCriteria,
                                             *m_args.searchCriteriaHeader, m_args.index);
    } catch (const FieldUpdateError &e) {
        qCWarning(lcSearchField) << "condition of" << m_args.eName << "not recorded:" << e.what();
    }
}

void SearchFormField::markChanged()
{
    if (m_args.entityFormField && m_args.fieldTexts())
        m_args.fieldTexts()->setChanged(*m_args.entityFormField);
}

// Runs for typing and, called by scan(), for scanned text. The controller is updated and the field
// marked as changed before the header is written, so both hold even without a form header or when
// recording fails.
void SearchFormField::onEdited(const QString &text)
{
    if (m_controller->text() != text)
        m_controller->setText(text);
    markChanged();
    if (!m_args.formHeader)
        return;
    try {
        FormFieldUpdate::updateOnChangedData(m_args.eName, toStd(text), m_args.entityPath, *m_args.formHeader, m_args.index);
    } catch (const FieldUpdateError &e) {
        // The typed text stays in the input; only the record of it failed.
        qCWarning(lcSearchField) << "value of" << m_args.eName << "not recorded:" << e.what();
    }
}

// The title is taken by value, so that it lives in the coroutine's frame while the dialogs are
// open.
QCoro::Task<> SearchFormField::fetchDeferredSelectPopup(QString title)
{
    QPointer<SearchFormField> self(this);
    if (!m_args.entityFormField)
        co_return;
    // Without an entity type, the look-up is done as EntityType::oracleCloud.
    const std::optional<EntityType> kind = m_args.entityType.value_or(EntityType::oracleCloud);
    LovRequest request;
    request.instance = FieldLov::lookUpInstance(kind, m_args.appInstance, m_args.entityFormField.get());
    request.field = m_args.entityFormField;
    request.entityType = kind;
    std::optional<QString> refused;
    try {
        request.lovPath = FieldLov::searchConditionPath(m_args.defferedSelectListPath.value_or(QString()));
    } catch (const net::UnsafeQueryValue &e) {
        // The message is carried out of the catch block, where co_await is not allowed. A refused
        // path ends the method before the picker opens.
        refused = QString::fromUtf8(e.what());
    }
    if (refused) {
        auto notice = DialogServices::dialogs().showDialogMessage(this, *refused, QStringLiteral("Action not allowed"));
        co_await std::move(notice);
        co_return;
    }
    request.valueMap = std::make_shared<LovValueMap>();
    request.columns = FieldLov::columnLabels(*m_args.entityFormField);
    request.title = title;
    auto asking = DialogServices::dialogs().showRestMessage(this, std::move(request));
    const LovPick pick = co_await std::move(asking);
    // The control may have been destroyed while the picker was open. Cancelling, or closing
    // without a choice, leaves the field's text untouched.
    if (!self || pick.cancelled || !pick.chosen)
        co_return;
    const FieldLov::Choice choice = FieldLov::choiceOf(pick, *m_args.entityFormField);
    // A row without the code column has no other value to give than its display text.
    const QString text = FieldLov::fieldTextFor(choice, *m_args.entityFormField).value_or(pick.chosen->text);
    if (m_args.textEditingController)
        m_args.textEditingController->setText(text);
    // When this is the controller in use, the connection made in refresh() carries the text on to
    // the input.
    if (m_formController)
        m_formController->setText(text);
    markChanged();
}

QCoro::Task<> SearchFormField::scan()
{
    QPointer<SearchFormField> self(this);
    auto scanning = FieldScanner::scanText(this);
    const std::optional<QString> text = co_await std::move(scanning);
    // No text means that nothing was scanned, and the field keeps its value.
    if (!self || !text)
        co_return;
    m_controller->setText(*text);
    markChanged();
    // Setting the controller's text does not make the input emit textEdited, so the value is
    // recorded by calling the handler directly.
    onEdited(*text);
}
