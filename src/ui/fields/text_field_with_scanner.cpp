/*
 * Runs a text input together with its list-of-values button, scan button and type-ahead box. The
 * text lives in the TextController chosen by resolveController(): typing reaches it through
 * onEdited(), and its textChanged signal carries other writes back to the plain input. The
 * constructor builds the row, and refresh() then picks the one-line or two-line input and sets the
 * read-only state, heights and buttons. Losing focus, or taking over a list row, leads to
 * validateOnFocusChange(), which writes the record, runs formulas and may start the organisation
 * check. Popup, scan and check are coroutines the control may not outlive, so they test a QPointer
 * after waiting.
 */
#include "ui/fields/text_field_with_scanner.h"

#include "core/document/form_header.h"
#include "core/form/field_platform.h"
#include "core/form/field_quick_search.h"
#include "core/form/field_text.h"
#include "core/form/field_value_updates.h"
#include "core/foundation/string_extension.h"
#include "core/foundation/task.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/path_params.h"
#include "core/session/default_value_tokens.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "ui/fields/deferred_select_input.h"
#include "ui/fields/field_label_layout.h"
#include "ui/fields/rest_dialog.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/see_through_line_edit.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtMath>
#include <QLoggingCategory>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcTextField, "pontum.fields.text")

namespace {

// The button has no parent yet; it gets one when the row it is added to becomes part of the
// control's layout.
QToolButton *textFieldIconButton(const QString &icon, int size, const QColor &color, const QString &key, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcon::icon(icon, size, color));
    button->setIconSize(QSize(size, size));
    // Reached by Tab like any control; a click leaves the focus in the input.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

// The later initialisers read m_args, because args has already been moved into the base class by
// then.
TextFieldWithScanner::TextFieldWithScanner(FieldArgs args, std::optional<QString> lookUpPath, DeferredSelectCubit *cubit,
                                           QWidget *parent)
    : FieldControlWidget(std::move(args), parent), m_lookUpPath(std::move(lookUpPath)), m_cubit(cubit),
      m_scannerHidden(m_args.hideScanner.value_or(false) || m_args.resultDisplayType == ResultDisplayType::TABLE),
      m_selectedValue(m_args.eValue)
{
    // Must come first: the start value below is tested against, and written into, the controller
    // chosen here.
    resolveController();
    // A field opening with a value shows it, unless the user has already changed the field.
    if (m_args.eValue && m_controller && !StringExtension::isNotNull(m_controller->text()) &&
        !(m_args.entityFormField && m_args.fieldTexts() && m_args.fieldTexts()->isChanged(*m_args.entityFormField)))
        m_controller->setText(*m_args.eValue);

    const double font = DeviceDetails::defaultFontSize();
    m_lovButton = textFieldIconButton(QStringLiteral("arrow_drop_down"), qRound(DeviceDetails::fontUnitSize() * 16 * 0.9),
                             QColor(0, 0, 0, 66), QStringLiteral("lovButton"), QStringLiteral("Show the list of values"));
    m_scanButton = textFieldIconButton(QStringLiteral("photo_camera"), qRound(font * 1.3), QColor(0, 0, 0, 138),
                              QStringLiteral("scanButton"), QStringLiteral("Scan"));
    m_scanButton->setMaximumWidth(qRound(font * 3));
    connect(m_lovButton, &QToolButton::clicked, this, [this] { task::detach(fetchDeferredSelectPopup(label())); });
    connect(m_scanButton, &QToolButton::clicked, this, [this] { task::detach(scan()); });

    auto *inputRow = new QHBoxLayout;
    m_inputRow = inputRow;
    inputRow->setContentsMargins(4, 0, 0, 0);
    inputRow->setSpacing(8);
    // prepareDeferredSelect() fills the entity type, instance and path that the setup copies. The
    // type-ahead box then takes the place of the plain input, and showPlainInput() does nothing
    // from there on.
    if (usesTypeAhead()) {
        prepareDeferredSelect();
        DeferredSelectInput::Setup setup;
        setup.field = m_args.entityFormField;
        setup.controller = m_controller;
        setup.texts = m_args.fieldTexts();
        setup.entityType = m_lovEntityType;
        setup.appInstance = m_lovInstance;
        setup.searchPath = m_lovPath;
        // A type-ahead pick takes the same path as one from the popup, so both write the same
        // values and flags.
        setup.onValueSelected = [this](const LovChoice &c) {
            if (m_args.entityFormField)
                updateValuesForDeferredSelect(FieldLov::choiceOf(c, *m_args.entityFormField));
        };
        m_deferred = new DeferredSelectInput(std::move(setup));
        inputRow->addWidget(m_deferred, 1);
    }
    // For a plain field the row holds only the buttons at this point; the first refresh() puts the
    // input in front of them.
    inputRow->addWidget(m_lovButton);
    inputRow->addWidget(m_scanButton);

    // Both flags have to be set before refresh(), which uses them for the height, font and
    // placeholder. A label position of top gives the stacked layout even on a wide screen.
    m_table = m_args.resultDisplayType == ResultDisplayType::TABLE;
    m_wide = !m_table && m_args.labelPosition != ElementPosition::top && FieldLook::isWideScreen();
    if (m_table) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addLayout(inputRow);
    } else if (m_wide) {
        m_label = FieldLook::labelBesideInput(this, inputRow);
        setObjectName(QStringLiteral("textRow"));
        FieldLook::setBottomLine(this, Qt::black, 0.38);
    } else {
        m_label = FieldLook::labelAboveInput(this, inputRow, QMargins(0, 2, 0, 2));
        setObjectName(QStringLiteral("textRow"));
        FieldLook::setBottomLine(this, Qt::black, 0.38);
    }
    refresh();
}

void TextFieldWithScanner::showPlainInput(int lines)
{
    if (m_deferred || !m_inputRow)
        return;
    QWidget *current = plainInput();
    const int currentLines = m_twoLines ? 2 : 1;
    // An input that has the focus is not replaced, as that would take the cursor from under the
    // user's typing. The switch between one and two lines then waits for a refresh() after the
    // focus has gone.
    if (current && (currentLines == lines || current->hasFocus()))
        return;
    const QString text = plainInputText();
    QWidget *made = nullptr;
    // Only a count of exactly 2 gives the two-line box; any other count gives the single line.
    if (lines == 2) {
        m_twoLines = new QPlainTextEdit;
        m_twoLines->setObjectName(QStringLiteral("textInputTwoLines"));
        m_twoLines->setFrameShape(QFrame::NoFrame);
        m_twoLines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_twoLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control, as in the single-line input, and does not type a tab
        // character.
        m_twoLines->setTabChangesFocus(true);
        KitStyle::seeThroughInput(m_twoLines);
        // textChanged also fires when the program sets the text, unlike the line edit's
        // textEdited. m_writingInput tells the two apart, so a write from the controller is not
        // taken for an edit by the user.
        connect(m_twoLines, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_writingInput)
                onEdited(m_twoLines->toPlainText());
        });
        made = m_twoLines;
    } else {
        m_input = new SeeThroughLineEdit;
        m_input->setObjectName(QStringLiteral("textInput"));
        // Lifts the line edit's own default limit of 32767 characters, which would cut off longer
        // values.
        m_input->setMaxLength(999999);
        connect(m_input, &QLineEdit::textEdited, this, &TextFieldWithScanner::onEdited);
        made = m_input;
    }
    // Each new input needs the filter, since its loss of focus is what starts
    // validateOnFocusChange().
    made->installEventFilter(this);
    if (current) {
        m_inputRow->replaceWidget(current, made);
        // Only one of the two pointers may stay set. plainInput() tries m_input first, so an old
        // line edit left there would hide the new two-line box from the rest of the class.
        if (current == m_input)
            m_input = nullptr;
        else
            m_twoLines = nullptr;
        // Deleted from the event loop, in case one of the old input's own signals led here.
        current->deleteLater();
    } else {
        m_inputRow->insertWidget(0, made, 1);
    }
    // The controller's writes reach whichever input is in place (bindController).
    setPlainInputText(text);
}

QWidget *TextFieldWithScanner::plainInput() const
{
    if (m_input)
        return m_input;
    return m_twoLines;
}

QString TextFieldWithScanner::plainInputText() const
{
    if (m_input)
        return m_input->text();
    return m_twoLines ? m_twoLines->toPlainText() : QString();
}

// Equal text is not written again. This keeps the cursor in place while typing, when the edit
// comes back from the controller through textChanged, and it ends that round trip.
void TextFieldWithScanner::setPlainInputText(const QString &text)
{
    if (m_input && m_input->text() != text)
        m_input->setText(text);
    if (m_twoLines && m_twoLines->toPlainText() != text) {
        // setPlainText() emits textChanged before it returns, so raising the flag around this one
        // call is enough.
        m_writingInput = true;
        m_twoLines->setPlainText(text);
        m_writingInput = false;
    }
}

void TextFieldWithScanner::applyHeight()
{
    // In a table the control sets no height of its own.
    if (m_table)
        return;
    const double factor = m_tall ? 1.5 : 1.0;
    setFixedHeight(m_wide ? FieldLook::wideRowHeight(factor) : FieldLook::fieldRowHeight(factor));
}

bool TextFieldWithScanner::usesTypeAhead() const
{
    const MenuFormField *field = m_args.entityFormField.get();
    // The field must say explicitly that it is not read-only: an unset isReadonly does not equal
    // false here, and such a field gets the plain input with its popup button.
    return field && field->inputType == InputType::defferedSelect && field->isReadonly == std::optional<bool>(false);
}

void TextFieldWithScanner::resolveController()
{
    MenuFormField *field = m_args.entityFormField.get();
    FormFieldTexts *texts = m_args.fieldTexts();
    // The form's holder comes first, then the caller's controller, then one of the control's own.
    // m_controller is a plain pointer, so m_formController shares ownership to keep the form's
    // holder alive while it is in use.
    if (field && texts) {
        m_formController = texts->holder(*field);
        m_controller = m_formController.get();
    } else if (m_args.textEditingController) {
        m_controller = m_args.textEditingController.get();
    } else {
        // Made once and kept: refresh() comes through here each time, and a new controller would
        // put the default value back over what was typed.
        if (!m_ownController) {
            QString start;
            if (field && field->defaultValue)
                start = session::getDefaultValueOverride(field->defaultValue, std::nullopt, m_args.eName).value_or(QString());
            m_ownController = std::make_unique<TextController>(start);
        }
        m_controller = m_ownController.get();
    }
}

void TextFieldWithScanner::bindController()
{
    // The input follows every write into the controller: a list-of-values choice, a scan, an
    // emptying after the organisation check.
    QWidget *input = plainInput();
    // One connection per controller is enough even after the input is swapped, because the lambda
    // looks up the current input when it runs. With a type-ahead box there is no plain input to
    // feed.
    if (!input || m_bound == m_controller)
        return;
    // Writes to the former controller must no longer reach the input.
    if (m_bound)
        disconnect(m_bound, nullptr, this, nullptr);
    m_bound = m_controller;
    if (m_controller)
        connect(m_controller, &TextController::textChanged, this,
                [this](const QString &text) { setPlainInputText(FieldText::shownText(text)); });
}

QString TextFieldWithScanner::label() const
{
    if (m_args.resultDisplayType == ResultDisplayType::TABLE)
        return QString();
    QString text = FieldLook::labelOf(m_args, false);
    if (m_args.isRequired.value_or(false))
        text += QStringLiteral("* ");
    return text;
}

bool TextFieldWithScanner::isScannerShown() const
{
    return !m_readOnly && !m_scannerHidden && !m_disabled;
}

bool TextFieldWithScanner::isLovButtonShown() const
{
    return !m_disabled && m_args.inputType == InputType::defferedSelect && m_lookUpPath &&
           StringExtension::isNotNull(*m_lookUpPath);
}

std::optional<QString> TextFieldWithScanner::validationMessage() const
{
    // Tests the controller and not the input, so the rule also holds when the type-ahead box
    // stands in for the plain input. Having no controller counts as empty.
    if (m_args.isRequired.value_or(false) && (!m_controller || m_controller->text().isEmpty()))
        return label() + QStringLiteral(" is required ");
    return std::nullopt;
}

void TextFieldWithScanner::refresh()
{
    // The order from here matters: the controller gives the text, the text decides which input is
    // built, and bindController() does nothing until an input exists.
    resolveController();
    // Two lines for a text over 40 characters or a length limit over 300, the taller look from
    // 36 characters or a line break: worked out from the text at every rebuild of the field.
    const QString current = m_controller ? FieldText::shownText(m_controller->text()) : QString();
    showPlainInput(FieldText::lineCount(current, m_args.maxLength));
    m_tall = FieldText::isTall(current);
    applyHeight();
    bindController();
    const MenuFormField *field = m_args.entityFormField.get();
    // The two flags differ in effect: disabled hides both buttons, while read-only locks the input
    // and hides only the scan button.
    m_disabled = FieldText::isDisabled(field) || FieldText::isReadOnlyDocument(m_args.recordFormHeader.get());
    m_readOnly = FieldText::isReadOnly(m_args.isReadonly, field, m_args.recordFormHeader.get());
    // The look-up path is built from the record, so it is renewed at each refresh and then passed
    // to the type-ahead box.
    if (field && field->inputType == InputType::defferedSelect)
        prepareDeferredSelect();
    if (m_deferred)
        m_deferred->setSearchPath(m_lovPath);
    if (m_label)
        FieldLook::paintLabel(m_label, label(), FieldLook::labelColor(false, false), m_wide);
    // A text reading "null" or "{}" is no value: the input shows it empty.
    if (m_controller && !StringExtension::isNotNull(m_controller->text()) && !m_controller->text().isEmpty())
        m_controller->clear();
    if (QWidget *input = plainInput()) {
        // The binding reports only later changes, so text the controller already held has to be
        // copied over here.
        setPlainInputText(m_controller ? FieldText::shownText(m_controller->text()) : QString());
        const QString placeholder = m_table ? FieldLook::labelOf(m_args, false) : QString();
        if (m_input) {
            m_input->setReadOnly(m_readOnly);
            if (m_table)
                m_input->setPlaceholderText(placeholder);
        } else {
            m_twoLines->setReadOnly(m_readOnly);
            if (m_table)
                m_twoLines->setPlaceholderText(placeholder);
        }
        QFont font = input->font();
        // With a default size of 16, the wide row gets 13.6, rounded to 14, and the others 15.68,
        // rounded to 16.
        font.setPixelSize(qRound(DeviceDetails::defaultFontSize() * (m_wide ? 0.85 : 0.98)));
        input->setFont(font);
        if (m_twoLines) {
            // Never a third line: the box holds two, and a longer text scrolls inside them.
            const QFontMetrics metrics(font);
            const QMargins frame = m_twoLines->contentsMargins();
            const int margins = qCeil(2 * m_twoLines->document()->documentMargin()) + frame.top() + frame.bottom();
            // Two lines plus the margins and 6 spare pixels: with a line spacing of 18, a document
            // margin of 4 and no frame, that is 36 + 8 + 6 = 50.
            m_twoLines->setFixedHeight(2 * metrics.lineSpacing() + margins + 6);
        }
    }
    // Both answers depend on m_disabled or m_readOnly, so they are asked for only after those are
    // set.
    m_lovButton->setVisible(isLovButtonShown());
    m_scanButton->setVisible(isScannerShown());
}

void TextFieldWithScanner::prepareDeferredSelect()
{
    MenuFormField *field = m_args.entityFormField.get();
    if (!field)
        return;
    // A usable start value is flagged like one picked from the list.
    if (m_args.eValue && StringExtension::isNotNull(*m_args.eValue) && m_args.fieldTexts())
        m_args.fieldTexts()->setFromLookup(*field);
    m_lovEntityType = m_args.entityType.value_or(EntityType::oracleCloud);
    m_lovInstance = FieldLov::lookUpInstance(m_lovEntityType, m_args.appInstance, field);
    // Cleared before each attempt, so a refusal for an earlier state of the record does not block
    // the popup once the path can be built.
    m_lovPathError.reset();
    try {
        m_lovPath = FieldLov::lookUpPath(m_lookUpPath.value_or(QString()), m_args.recordFormHeader.get(), m_lovEntityType);
    } catch (const net::UnsafeQueryValue &e) {
        // The record holds a value the look-up query cannot carry; the look-up is refused.
        m_lovPath.clear();
        // Kept instead of thrown, so refresh() can finish; fetchDeferredSelectPopup() shows it
        // when the user asks for the list.
        m_lovPathError = QString::fromUtf8(e.what());
    }
}

void TextFieldWithScanner::onEdited(const QString &text)
{
    // Skipping equal text avoids a needless write into the controller.
    if (m_controller && m_controller->text() != text)
        m_controller->setText(text);
    // The change mark and the search below are only for an editable control with a form field; a
    // field without metadata still gets its text into the controller above.
    if (m_readOnly || !m_args.entityFormField)
        return;
    if (FormFieldTexts *texts = m_args.fieldTexts())
        texts->setChanged(*m_args.entityFormField);
    // The search starts with the fifth character: "1234" does nothing, "12345" searches, and so
    // does each edit after it that leaves more than four.
    if (m_args.inputType == InputType::defferedSelect && text.size() > 4 && m_cubit)
        task::detach(m_cubit->searchTyped(text));
}

bool TextFieldWithScanner::eventFilter(QObject *watched, QEvent *event)
{
    // A popup such as the context menu takes the focus only for a moment and does not count as
    // leaving the field. Comparing with plainInput() also shuts out a replaced input that is still
    // waiting to be deleted.
    if (watched != nullptr && watched == plainInput() && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        validateOnFocusChange();
    return FieldControlWidget::eventFilter(watched, event);
}

void TextFieldWithScanner::validateOnFocusChange()
{
    // The record is written first, so that formulas run after it holds the new text. The
    // organisation check comes last and is not waited for.
    FieldText::writeOnFocusLoss(m_args.entityFormField.get(), m_args.recordFormHeader.get(), m_args.eName);
    FieldFormulas::runOnChange(m_args.entityFormField, m_args.recordFormHeader, m_args.formHeader);
    if (FieldText::needsOrganisationCheck(m_args.eName) && m_controller)
        task::detach(checkOrganisation(m_controller->text()));
}

// The text is taken by value: the coroutine outlives the call, and a reference could dangle while
// it waits.
QCoro::Task<> TextFieldWithScanner::checkOrganisation(QString checkedText)
{
    // Where no check is installed, the value stands unchecked.
    ItemOrganisationCheck *check = ItemOrganisationChecks::get();
    if (!check)
        co_return;
    QPointer<TextFieldWithScanner> self(this);
    bool allowed = true;
    try {
        auto checking = check->assignValidation(m_args.formHeader, m_args.eName, checkedText, this, m_args.entityPath);
        allowed = co_await std::move(checking);
    } catch (const std::exception &e) {
        // A failed look-up leaves the field and the document as they are.
        qCWarning(lcTextField) << "organisation check of" << m_args.eName << "failed:" << e.what();
        co_return;
    }
    // The control may have been destroyed during the wait, and the lines below use its members.
    if (!self)
        co_return;
    // The checked text goes along with the verdict, because the user may have typed something else
    // in the meantime.
    ItemOrganisationChecks::applyVerdict(allowed, checkedText, m_controller, m_args.eName, m_args.entityPath,
                                         m_args.formHeader.get(), m_args.index);
}

QCoro::Task<> TextFieldWithScanner::fetchDeferredSelectPopup(QString title)
{
    QPointer<TextFieldWithScanner> self(this);
    if (!m_args.entityFormField)
        co_return;
    // For a select field refresh() has already prepared the path or the error; any other type is
    // prepared only now, when its list is asked for.
    if (m_args.entityFormField->inputType != InputType::defferedSelect)
        prepareDeferredSelect();
    // With no usable path the list is not opened; the stored reason is shown instead.
    if (m_lovPathError) {
        auto notice = DialogServices::dialogs().showDialogMessage(this, *m_lovPathError, QStringLiteral("Action not allowed"));
        co_await std::move(notice);
        co_return;
    }
    LovRequest request;
    request.instance = m_lovInstance;
    request.field = m_args.entityFormField;
    request.entityType = m_lovEntityType;
    request.lovPath = m_lovPath;
    request.valueMap = m_lovRows;
    request.columns = FieldLov::columnLabels(*m_args.entityFormField);
    request.title = title;
    auto asking = DialogServices::dialogs().showRestMessage(this, std::move(request));
    const LovPick pick = co_await std::move(asking);
    // Tested before the pick is used, since the form can close while the list is open.
    if (!self)
        co_return;
    updateValuesForDeferredSelect(FieldLov::choiceOf(pick, *m_args.entityFormField));
}

void TextFieldWithScanner::updateValuesForDeferredSelect(const FieldLov::Choice &choice)
{
    MenuFormField *field = m_args.entityFormField.get();
    // A cancelled popup or a pick without a row leaves text, flags and record untouched.
    if (!field || choice.cancelled || !choice.row)
        return;
    // The field's own text and flags first, so the focus-loss step writes and checks the chosen
    // value, not the one before it.
    m_selectedValue = choice.value;
    // A pick may yield no text for this field; its text and flags then stay, but the row can still
    // fill the record below.
    if (const std::optional<QString> text = FieldLov::fieldTextFor(choice, *field)) {
        if (m_controller)
            m_controller->setText(*text);
        if (FormFieldTexts *texts = m_args.fieldTexts()) {
            texts->setChanged(*field);
            texts->setFromLookup(*field);
        }
    }
    const FieldLov::Directives directives = FieldLov::Directives::parse(field->selectPathCodeFieldLabel);
    // With this directive the pick ends at the field's own text: neither the record nor the
    // focus-loss step is touched.
    if (directives.onlyCurrentField)
        return;
    // The row's values go into the record before the focus-loss step, so the formulas run on the
    // picked values.
    if (m_args.recordFormHeader)
        FieldLov::applyRowToRecord(*field, *m_args.recordFormHeader, *choice.row, FieldLov::namesFor(directives, *choice.row));
    validateOnFocusChange();
}

QCoro::Task<> TextFieldWithScanner::scan()
{
    QPointer<TextFieldWithScanner> self(this);
    auto scanning = FieldScanner::scanText(this);
    const std::optional<QString> text = co_await std::move(scanning);
    // self is tested first because m_readOnly is a member of a control that may be gone.
    // m_readOnly is read after the wait, as a refresh() during the scan can have changed it. No
    // text means nothing is written.
    if (!self || !text || m_readOnly)
        co_return;
    MenuFormField *field = m_args.entityFormField.get();
    if (m_controller)
        m_controller->setText(*text);
    // The write above does not pass through onEdited() as typing does, so the field has to be
    // marked as changed here.
    if (field && m_args.fieldTexts())
        m_args.fieldTexts()->setChanged(*field);
}
