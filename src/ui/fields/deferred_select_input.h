#pragma once

#include "core/form/field_lov.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QTimer;
class FormFieldTexts;
class TextController;

// The type-ahead input of a deferred-select field: looks the typed text up in the field's list
// of values, offers the rows found, and hands the chosen one to its text field. Leaving after
// typing applies a suggestion only when it is the only one or its code equals the typed text,
// and otherwise empties the input; leaving without typing keeps the value. The form's look-up mark
// of the field (FormFieldTexts::isFromLookup) marks a settled value (chosen from the list, or opened
// with one): the input leaves it alone until the user taps the input.
class DeferredSelectInput : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<MenuFormField> field;
        TextController *controller = nullptr; // the text field's; not owned
        // The texts and marks of the form the field stands in; not owned (the text field's record
        // holds them). Null: a field of no form, whose value is never settled by a look-up.
        FormFieldTexts *texts = nullptr;
        std::optional<EntityType> entityType;
        std::shared_ptr<AppInstance> appInstance;
        QString searchPath; // placeholders already filled
        std::function<void(const LovChoice &)> onValueSelected;
        std::function<void()> openListOfValues;
    };

    explicit DeferredSelectInput(Setup setup, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *input() const { return m_input; }
    [[nodiscard]] const LovValueMap &suggestions() const { return m_suggestions; }
    void setSearchPath(const QString &path) { m_setup.searchPath = path; }
    // Looks the current text up now; completes when the suggestions are in.
    QCoro::Task<> lookUp();
    // Chooses suggestion i (as a click on it does).
    void choose(std::size_t i);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leave();

    Setup m_setup;
    QLineEdit *m_input;
    QCompleter *m_completer;
    QStandardItemModel *m_model;
    QTimer *m_debounce;
    LovValueMap m_suggestions;
    bool m_selected = false;
    bool m_typed = false;
    int m_generation = 0;
};
