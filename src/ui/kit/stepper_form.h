#pragma once

#include "core/foundation/enums.h"
#include "ui/kit/go_to_list.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One step: the view beside its circle (the step's number and field label) and the view shown
// while the step is open. The stepper takes ownership of both.
struct StepContent {
    QWidget *title = nullptr;
    QWidget *content = nullptr;
};

struct StepperOptions {
    std::function<QCoro::Task<>()> lastStepAction;
    std::function<QCoro::Task<>()> showNextRow;
    FormEntityType formEntityType = FormEntityType::single;
    std::function<QCoro::Task<>()> showPreviousRow;
    std::function<QCoro::Task<>(int row)> showRow;
    std::function<QCoro::Task<>()> addNewRow;
    std::function<QCoro::Task<>()> duplicateRow;
    int currentRow = 0;
    int noOfRows = 0;
    bool hideRowActions = false;
};

// A form as a vertical chain of steps, one field per step, one open at a time, closed by a row
// that saves and, over the lines of a document, moves between lines.
class StepperForm : public QWidget {
    Q_OBJECT
public:
    // The go-to menu's entries that add and duplicate a line; line k has the value k.
    static constexpr int addNewRowValue = -1;
    static constexpr int duplicateRowValue = -2;

    StepperForm(std::vector<StepContent> steps, StepperOptions options, QWidget *parent = nullptr);

    [[nodiscard]] int currentStep() const { return m_currentStep; }
    [[nodiscard]] int stepCount() const { return static_cast<int>(m_rows.size()); }
    // Row controls need the lines road and every one of its operations.
    [[nodiscard]] bool hasRowControls() const;
    // A new line from the caller: the save bar follows, the open step stays.
    void setCurrentRow(int currentRow, int noOfRows);

    void onStepTap(int step);
    void onStepContinue();
    void onStepCancel();
    // "Save" and the closing row. Presses while the action runs are ignored.
    QCoro::Task<> callLastStepAction();

    using GoToEntry = GoToListEntry;
    // The go-to entries: adding and duplicating a line (unless hidden), then one per line.
    [[nodiscard]] int goToEntryCount() const;
    [[nodiscard]] GoToEntry goToEntryAt(int row) const;
    [[nodiscard]] std::vector<GoToEntry> goToEntries() const;
    QCoro::Task<> chooseGoTo(int value);
    // Opens the go-to list under its button, on the current line; the list makes its entries as
    // it shows them (goToEntryAt), never before. Null without row controls.
    GoToList *openGoToList();

Q_SIGNALS:
    void currentStepChanged(int step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QWidget *row;
        QLabel *circle;
        QWidget *bar;
        QWidget *box;
        QWidget *content;
        QWidget *buttons;
        QPushButton *previous;
    };
    void setCurrentStep(int step);
    void render();
    void renderSaveBar();
    [[nodiscard]] QWidget *makeSaveBar();

    StepperOptions m_options;
    std::vector<Row> m_rows;
    QWidget *m_closingRow = nullptr;
    QLabel *m_closingCircle = nullptr;
    QToolButton *m_previousRow = nullptr;
    QToolButton *m_nextRow = nullptr;
    QToolButton *m_goTo = nullptr;
    QPointer<GoToList> m_goToList; // while it is open
    int m_currentStep = 0;
    bool m_saving = false;
};
