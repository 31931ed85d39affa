#pragma once

#include "core/foundation/text_controller.h"
#include "ui/fields/field_frame.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// One field of an entity's search form: a drop-down of condition words beside the value input,
// with list-of-values and scanner buttons. The condition goes into the search-conditions
// document (entity path "search_criteria"), the typed value into the search form's document,
// both per row; a value picked in the list of values or scanned lands in the field's controllers.
class SearchFormField : public FieldControlWidget {
    Q_OBJECT
public:
    explicit SearchFormField(FieldArgs args, QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *conditions() const { return m_conditions; }
    [[nodiscard]] QLineEdit *input() const { return m_input; }
    [[nodiscard]] TextController *controller() const { return m_controller; }
    [[nodiscard]] std::optional<QString> validationMessage() const override;

    QCoro::Task<> fetchDeferredSelectPopup(QString title);
    QCoro::Task<> scan();

protected:
    void refresh() override;

private:
    void onConditionChosen(int row);
    void onEdited(const QString &text);
    // Marks the field changed in the texts of the form it stands in (none: nothing to mark).
    void markChanged();
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString currentCondition() const;

    bool m_wide;
    TextController *m_controller = nullptr;
    std::unique_ptr<TextController> m_ownController;
    // The form's holder of the field's text, when a form holds it.
    std::shared_ptr<TextController> m_formController;
    QComboBox *m_conditions;
    QLineEdit *m_input;
    QLabel *m_label = nullptr;
    QToolButton *m_lovButton;
    QToolButton *m_scanButton;
};
