#pragma once

#include "core/shell/dialog_service.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class DialogOverlay;
class QLabel;
class QStackedWidget;

// A "Close" button on the scheme's header colour that closes the dialog it stands in (only that
// one).
class DialogCloseButton : public QPushButton {
    Q_OBJECT
public:
    explicit DialogCloseButton(QWidget *parent = nullptr);
};

// The screens shown inside the form, line-form and search dialogs, made by the screens that own
// them. Until a screen registers its maker a labelled placeholder stands in.
namespace EmbeddedScreens {

using FormScreenMaker = std::function<QWidget *(const FormDialogRequest &)>;
using LinesViewMaker = std::function<QWidget *(const LineFormRequest &, double size)>;
using SearchScreenMaker = std::function<QWidget *(const SearchDialogRequest &)>;
// The list-of-values picker: it closes its dialog with lovChoiceValue(choice) or LovPick::cancelText().
using LovPickerMaker = std::function<QWidget *(LovRequest)>;

// Each answers the maker it replaced; an empty maker restores the placeholder.
FormScreenMaker setFormScreen(FormScreenMaker maker);
LinesViewMaker setLinesView(LinesViewMaker maker);
SearchScreenMaker setSearchScreen(SearchScreenMaker maker);
LovPickerMaker setLovPicker(LovPickerMaker maker);
// The picker for the request, or the placeholder while no picker is registered.
[[nodiscard]] QWidget *makeLovPicker(LovRequest request);

// What a list-of-values picker's dialog closes with, and back.
[[nodiscard]] QVariant lovChoiceValue(const LovChoice &choice);
[[nodiscard]] LovPick lovPickFrom(const QVariant &closedWith);

// The size the line-form dialog gives its lines view: 64 font units of the file-upload control's
// own metrics once such a control has been shown, 256 before.
[[nodiscard]] double lineFormSize();

} // namespace EmbeddedScreens

// Asks whether a record is to be deleted and, on Yes, runs the deletion it was handed and shows
// what that reported. It sends nothing itself. Two states: the question, then the answer.
class DeleteDialog : public QWidget {
    Q_OBJECT
public:
    DeleteDialog(QString title, ConfirmedDelete deletion, QWidget *parent = nullptr);

    [[nodiscard]] bool isShowingQuestion() const { return m_showQuestion; }
    [[nodiscard]] const QString &serverMessage() const { return m_serverMessage; }
    // What the answer view says.
    [[nodiscard]] QString answerText() const;

    // "Yes": runs the deletion (tests await it; the button detaches it).
    QCoro::Task<> confirmDelete();

private:
    void showAnswer(QString heading, QString message);

    ConfirmedDelete m_deletion;
    bool m_showQuestion = true;
    bool m_busy = false;
    QString m_heading;
    QString m_serverMessage;
    QStackedWidget *m_body;
    QLabel *m_answer;
};

// An entity form with its own controller inside a dialog: a title bar over the embedded form.
class FormDialog : public QWidget {
    Q_OBJECT
public:
    explicit FormDialog(FormDialogRequest request, QWidget *parent = nullptr);
};

// The lines view of a child form inside a dialog, without the table's row buttons.
class LineFormDialog : public QWidget {
    Q_OBJECT
public:
    explicit LineFormDialog(const LineFormRequest &request, QWidget *parent = nullptr);
};

// An entity's search screen inside a dialog (no title bar of its own).
class SearchDialog : public QWidget {
    Q_OBJECT
public:
    explicit SearchDialog(SearchDialogRequest request, QWidget *parent = nullptr);
};
