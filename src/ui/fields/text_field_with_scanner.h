#pragma once

#include "core/form/field_lov.h"
#include "core/form/field_quick_search.h"
#include "core/foundation/text_controller.h"
#include "ui/fields/field_frame.h"

#include <QPointer>

#include <memory>

class DeferredSelectInput;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The text input of every field kind without a control of its own (text, number, json, the kinds
// without a scanner, deferred selects). Typing marks the field changed; the value reaches the
// record when the input loses focus, where the field's formula runs and an item or product is
// checked against the organisation. A camera button scans into the field (on phones; desktops say
// the scanner is not available); a deferred-select field gets a list-of-values button, and, when
// its field is explicitly editable, the type-ahead input.
class TextFieldWithScanner : public FieldControlWidget {
    Q_OBJECT
public:
    // lookUpPath: the list-of-values path (the field's own, else the caller's); cubit: the quick
    // search of a deferred-select field, null for other kinds.
    TextFieldWithScanner(FieldArgs args, std::optional<QString> lookUpPath, DeferredSelectCubit *cubit,
                         QWidget *parent = nullptr);

    // The plain input of one line; null while the two-line input or the type-ahead input stands
    // in its place.
    [[nodiscard]] QLineEdit *input() const { return m_input; }
    // The plain input of two lines (a text over 40 characters, or a length limit over 300).
    [[nodiscard]] QPlainTextEdit *twoLineInput() const { return m_twoLines; }
    // Whether the field has the taller look (a text of 36 characters or more, or a line break).
    [[nodiscard]] bool isTall() const { return m_tall; }
    [[nodiscard]] DeferredSelectInput *deferredInput() const { return m_deferred; }
    [[nodiscard]] TextController *controller() const { return m_controller; }
    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }
    [[nodiscard]] bool isScannerShown() const;
    [[nodiscard]] bool isLovButtonShown() const;
    [[nodiscard]] const QString &lovPath() const { return m_lovPath; }
    [[nodiscard]] std::optional<QString> validationMessage() const override;

    // Writes the value into the record, runs the field's formula and starts the organisation
    // check of items and products.
    void validateOnFocusChange();
    // Opens the list of values; completes when the chosen row is applied.
    QCoro::Task<> fetchDeferredSelectPopup(QString title);
    // Applies a row chosen in the list of values or among the type-ahead suggestions.
    void updateValuesForDeferredSelect(const FieldLov::Choice &choice);
    // The camera button.
    QCoro::Task<> scan();
    // The organisation check of the text that was in the field when it lost focus.
    QCoro::Task<> checkOrganisation(QString checkedText);

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resolveController();
    void bindController();
    // Puts the plain input of that many lines (1 or 2) in place, keeping its text; nothing while
    // the input in place has the focus, so typing is never interrupted.
    void showPlainInput(int lines);
    [[nodiscard]] QWidget *plainInput() const;
    [[nodiscard]] QString plainInputText() const;
    void setPlainInputText(const QString &text);
    // The row's height follows the taller look.
    void applyHeight();
    void prepareDeferredSelect();
    void onEdited(const QString &text);
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool usesTypeAhead() const;

    std::optional<QString> m_lookUpPath;
    QPointer<DeferredSelectCubit> m_cubit;
    bool m_scannerHidden;
    bool m_readOnly = false;
    bool m_disabled = false;
    bool m_wide = false;
    std::optional<QString> m_selectedValue;
    TextController *m_controller = nullptr;
    // A controller of the control's own, when no form holds the text and the caller gave none.
    std::unique_ptr<TextController> m_ownController;
    // The form's holder of the field's text, kept while the control shows it.
    std::shared_ptr<TextController> m_formController;
    QPointer<TextController> m_bound;
    QString m_lovPath;
    std::optional<QString> m_lovPathError;
    std::optional<EntityType> m_lovEntityType;
    std::shared_ptr<AppInstance> m_lovInstance;
    std::shared_ptr<LovValueMap> m_lovRows = std::make_shared<LovValueMap>();

    QLineEdit *m_input = nullptr;
    QPlainTextEdit *m_twoLines = nullptr;
    QHBoxLayout *m_inputRow = nullptr;
    // Set while the control writes the two-line input itself: that is no edit of the user's.
    bool m_writingInput = false;
    bool m_tall = false;
    bool m_table = false;
    DeferredSelectInput *m_deferred = nullptr;
    QLabel *m_label = nullptr;
    QToolButton *m_lovButton = nullptr;
    QToolButton *m_scanButton = nullptr;
};
