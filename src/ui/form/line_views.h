#pragma once

#include "core/form/form_screen_records.h"
#include "core/form/lines_tab_logic.h"
#include "core/foundation/value.h"
#include "ui/form/record_layouts.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CardColumn;
class FormHeader;
class QScrollArea;
class StepperForm;

// A round button whose menu lists actions; choosing an enabled entry calls onChoose with it.
class ActionMenuButton : public QToolButton {
    Q_OBJECT
public:
    ActionMenuButton(const std::vector<LinesTabLogic::LineMenuEntry> &entries,
                     std::function<void(FormAction)> onChoose, const QString &objectName, QWidget *parent = nullptr);
    // Chooses an entry as a click on it does (disabled entries do nothing).
    void choose(FormAction action);
    [[nodiscard]] const std::vector<LinesTabLogic::LineMenuEntry> &entries() const { return m_entries; }

private:
    std::vector<LinesTabLogic::LineMenuEntry> m_entries;
    std::function<void(FormAction)> m_onChoose;
};

// The row menu of the table and gantt formats: "Add New Entity" (-1) and "Duplicate Entity" (-2).
[[nodiscard]] ActionMenuButton *makeRowAddMenu(std::function<void(FormAction)> onChoose, QWidget *parent = nullptr);

// The line maps of a tab, shared by the views over it (the document's own lines, or a list made for
// the view): a view or a format switch of 10,000 lines takes the list, not a copy of every map.
// Looked up at every use (see TabRecords): keep no reference to a line across turns.
using LineItems = TabRecords;
[[nodiscard]] LineItems lineItemsOf(Value items);

// What the views over a tab's lines share.
struct LinesContext {
    RecordContext record;                  // the tab's header, top-level header, tab, instance, menu path
    LineItems items = lineItemsOf(Value::array()); // the tab's line maps (an array)
    bool hideLineActions = false;
};

// Runs a line action of the tab (`record`: the tab's context) from a control inside it (the tab
// redraws afterwards).
void startLineAction(QObject *context, const RecordContext &record, FormAction action,
                     std::shared_ptr<FormHeader> lineHeader, std::optional<Value> lineMap, std::optional<int> index);

// The lines of a tab as collapsible cards: a closed card shows the line's number and a summary,
// its action menu leads; an opened card shows the line's fields. The cards stand in a `CardColumn`:
// a card is made, measured and placed only when it comes near the sight, and it holds its own line
// only (View Data of 10,000 records must not make 10,000 cards, nor give each a copy of the rest).
class FormLineRowList : public QWidget {
    Q_OBJECT
public:
    explicit FormLineRowList(LinesContext context, QWidget *parent = nullptr);
    // The cards that stand now (those near the sight, and those opened once).
    [[nodiscard]] int cardCount() const;
    // The card of a line, made now if it was not yet (null past the lines).
    [[nodiscard]] QWidget *cardOf(int index);
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

private:
    [[nodiscard]] QWidget *makeCard(int index, int count);

    LinesContext m_context;
    QScrollArea *m_scroll = nullptr;
    CardColumn *m_column = nullptr;
};

// A record, or the lines of a tab one at a time, as a chain of steps (one field a step) closed by
// "Save". The line shown is kept on the tab view, so a redraw stays on it.
class StepperFormSingleEntity : public QWidget {
    Q_OBJECT
public:
    StepperFormSingleEntity(LinesContext context, FormEntityType type, QWidget *memory, QWidget *parent = nullptr);
    [[nodiscard]] int currentIndex() const { return m_index; }
    [[nodiscard]] StepperForm *stepper() const { return m_stepper; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The least width the form asks of its page: narrower than any phone's.
    static constexpr int kNarrowest = 160;
    // A fifth of the width on each side when wider than 600, else a small margin.
    void placeSides(double width);
    void rebuild();
    void moveTo(int index);

    LinesContext m_context;
    FormEntityType m_type;
    QPointer<QWidget> m_memory;
    int m_index = 0;
    QWidget *m_holder = nullptr;
    StepperForm *m_stepper = nullptr;
    FormScreenCards::Controllers m_controllers;
};
