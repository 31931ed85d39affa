#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/form/form_pending_edits.h"
#include "core/form/line_headers.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A local lines tab of `count` lines, made as a screen makes them from the tab's items.
std::shared_ptr<FormHeader> tabOfLines(int count)
{
    const QString path = QStringLiteral("orderLines");
    auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("local"), EntityType::local);
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    fields->append(std::make_shared<MenuFormField>(QStringLiteral("Quantity")));
    definition->formFields = fields;
    auto tab = FormHeader::withEntity(path, definition);
    tab->formLines = nullptr;
    Value items = Value::array();
    for (int i = 0; i < count; ++i)
        items.push_back(Value{{"Quantity", i}, {"Item", "I" + std::to_string(i)}});
    tab->formData = std::make_shared<Value>(Value{{"items", items}});
    LineHeaders::ensureLinesToShow(nullptr, *tab, items, nullptr);
    return tab;
}

std::shared_ptr<MenuFormField> fieldOf(const FormHeader &line, const QString &name)
{
    for (const auto &field : *line.formFields)
        if (field && field->name == name)
            return field;
    return nullptr;
}

class PendingEditsTest : public testing::Test {
protected:
    PendingEditsTest() { GlobalStates::reset(); }
    ~PendingEditsTest() override { GlobalStates::reset(); }
};

} // namespace

// Every road an edit of a line takes is seen by the question, also when the question was asked
// (and its answer kept) before the edit; once marked as saved, the same edits no longer count.
TEST_F(PendingEditsTest, EveryKindOfEditIsSeenAfterAnEarlierAnswerAndForgottenOnceMarked)
{
    struct Road {
        const char *name;
        // Readies the edit before the mark (a control takes its holder when it is shown) and
        // answers the edit itself.
        std::function<std::function<void()>(FormHeader &line)> ready;
    };
    const Road roads[] = {
        {"a text the form writes",
         [](FormHeader &line) -> std::function<void()> {
             return [&line] {
                 const auto quantity = fieldOf(line, QStringLiteral("Quantity"));
                 line.fieldTexts->setText(*quantity, QStringLiteral("99"));
                 line.fieldTexts->setChanged(*quantity);
             };
         }},
        {"keystrokes into the holder a control kept from before",
         [](FormHeader &line) -> std::function<void()> {
             const auto quantity = fieldOf(line, QStringLiteral("Quantity"));
             std::shared_ptr<TextController> held = line.fieldTexts->holder(*quantity);
             return [held, quantity, &line] {
                 held->setText(QStringLiteral("9"));
                 held->setText(QStringLiteral("98"));
                 line.fieldTexts->setChanged(*quantity);
             };
         }},
        {"a cell's value, written without a text",
         [](FormHeader &line) -> std::function<void()> {
             return [&line] { FormFieldUpdate::writeRecordValue(line, QStringLiteral("Item"), QStringLiteral("other")); };
         }},
        {"a value written again under a key already changed",
         [](FormHeader &line) -> std::function<void()> {
             FormFieldUpdate::writeRecordValue(line, QStringLiteral("Item"), QStringLiteral("first"));
             return [&line] { FormFieldUpdate::writeRecordValue(line, QStringLiteral("Item"), QStringLiteral("second")); };
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        const auto tab = tabOfLines(40);
        const std::shared_ptr<FormHeader> line = tab->lineAt(17);
        ASSERT_TRUE(line);
        const std::function<void()> edit = road.ready(*line);
        FormPendingEdits::Baseline saved;
        saved.mark(*tab);
        EXPECT_FALSE(saved.differs(*tab)) << "nothing done since the mark";
        edit();
        EXPECT_TRUE(saved.differs(*tab));
        EXPECT_TRUE(FormPendingEdits::of(*tab).contains("/17")) << FormPendingEdits::of(*tab).dump();
        saved.mark(*tab);
        EXPECT_FALSE(saved.differs(*tab)) << "saved";
        EXPECT_FALSE(saved.differs(*tab)) << "asked again";
    }
}

// What the mark holds is the state of every line then, not a count: an edit on another line, a
// line holding edits taken away, another screen's mark on the same lines.
TEST_F(PendingEditsTest, TheMarkHoldsEachLinesEditsAndEachScreenItsOwn)
{
    const auto tab = tabOfLines(600);
    const auto typeInto = [&](std::size_t index, const QString &text) {
        const std::shared_ptr<FormHeader> line = tab->lineAt(index);
        const auto quantity = fieldOf(*line, QStringLiteral("Quantity"));
        line->fieldTexts->setText(*quantity, text);
        line->fieldTexts->setChanged(*quantity);
    };
    FormPendingEdits::Baseline unsaved;
    EXPECT_FALSE(unsaved.differs(*tab)) << "no edits, never marked";
    typeInto(3, QStringLiteral("30"));
    EXPECT_TRUE(unsaved.differs(*tab)) << "never marked: every edit is unsaved";

    FormPendingEdits::Baseline saved;
    saved.mark(*tab);
    EXPECT_FALSE(saved.differs(*tab));
    typeInto(500, QStringLiteral("5"));
    EXPECT_TRUE(saved.differs(*tab)) << "a second line edited";
    saved.mark(*tab);
    typeInto(500, QStringLiteral("500"));
    EXPECT_TRUE(saved.differs(*tab)) << "typed back to what the record holds: the mark held '5'";

    typeInto(500, QStringLiteral("6"));
    saved.mark(*tab);
    (*tab->formLines)[500] = nullptr; // the line taken away with its edit
    EXPECT_TRUE(saved.differs(*tab)) << "the edit of line 3 is still pending, the one of line 500 is gone";

    saved.mark(*tab);
    FormPendingEdits::Baseline other;
    other.mark(*tab);
    EXPECT_TRUE(saved.differs(*tab)) << "another screen marked the lines since: asked rather than lost";
}

// After a save of many edited lines the mark reads them over the turns that follow: asked after
// those turns, or before them, the answer is the same; a line written to before its turn came is
// taken as changed (asked rather than lost).
TEST_F(PendingEditsTest, AMarkReadOverTheTurnsAfterItAnswersAsOneReadAtOnce)
{
    const auto tab = tabOfLines(3000);
    std::vector<std::shared_ptr<MenuFormField>> quantities;
    for (std::size_t i = 0; i < 3000; ++i) {
        const std::shared_ptr<FormHeader> line = tab->lineAt(i);
        const auto quantity = fieldOf(*line, QStringLiteral("Quantity"));
        line->fieldTexts->setText(*quantity, QStringLiteral("9999"));
        line->fieldTexts->setChanged(*quantity);
        quantities.push_back(quantity);
    }
    FormPendingEdits::Baseline saved;
    EXPECT_TRUE(saved.differs(*tab));
    saved.mark(*tab);
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(saved.differs(*tab)) << "read over the turns, nothing written since";

    saved.mark(*tab);
    EXPECT_FALSE(saved.differs(*tab)) << "asked at once";

    for (std::size_t i = 0; i < 3000; ++i)
        tab->lineAt(i)->fieldTexts->setText(*quantities[i], QStringLiteral("8888"));
    saved.mark(*tab);
    tab->lineAt(2999)->fieldTexts->setText(*quantities[2999], QStringLiteral("7777"));
    EXPECT_TRUE(saved.differs(*tab)) << "written to before its turn came";
}

// A tab's lines are made again when a line joins it (the page's next redraw), and each line made
// again takes over what was typed on the one it replaces. That typed text is still an edit no save
// has taken, whichever way the lines were made (the tab's own items, left for later; a list of
// its own, made at once), also when the question was answered before the line joined; typed back
// to what the record holds, it is no edit any more.
TEST_F(PendingEditsTest, AnEditALineMadeAgainTookOverIsStillUnsaved)
{
    struct Road {
        const char *name;
        bool ownItems;
    };
    for (const Road road : {Road{"the tab's own items", true}, Road{"a list of its own", false}}) {
        SCOPED_TRACE(road.name);
        const auto tab = tabOfLines(40);
        Value ownList = (*tab->formData)["items"];
        Value &items = road.ownItems ? (*tab->formData)["items"] : ownList;
        if (!road.ownItems) {
            tab->formLines = nullptr;
            LineHeaders::ensureLinesToShow(nullptr, *tab, items, nullptr);
        }
        FormPendingEdits::Baseline loaded;
        loaded.mark(*tab);

        const std::shared_ptr<FormHeader> typedOn = tab->lineAt(3);
        const auto quantity = fieldOf(*typedOn, QStringLiteral("Quantity"));
        typedOn->fieldTexts->setText(*quantity, QStringLiteral("99"));
        typedOn->fieldTexts->setChanged(*quantity);
        ASSERT_TRUE(loaded.differs(*tab)) << "asked once before the line joins";

        items.push_back(Value{{"Quantity", 40}, {"Item", "I40"}});
        ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *tab, items, nullptr));
        const std::shared_ptr<FormHeader> madeAgain = tab->lineAt(3);
        ASSERT_NE(madeAgain, typedOn) << "the line was made again";
        const auto kept = fieldOf(*madeAgain, QStringLiteral("Quantity"));
        EXPECT_EQ(madeAgain->fieldTexts->text(*kept), QStringLiteral("99")) << "the typed text stays";

        EXPECT_TRUE(loaded.differs(*tab)) << "the typed text is still unsaved";
        FormPendingEdits::Baseline neverMarked;
        EXPECT_TRUE(neverMarked.differs(*tab));
        const Value pending = FormPendingEdits::of(*tab);
        EXPECT_EQ(pending.value("/3", Value::object()).value("typed", Value::object()).value("Quantity", Value()), Value("99"))
            << pending.dump();

        // Made again once more (another line): still the same edit.
        items.push_back(Value{{"Quantity", 41}, {"Item", "I41"}});
        ASSERT_TRUE(LineHeaders::ensureLinesToShow(nullptr, *tab, items, nullptr));
        EXPECT_TRUE(loaded.differs(*tab)) << "made again twice";

        const std::shared_ptr<FormHeader> line = tab->lineAt(3);
        line->fieldTexts->setText(*fieldOf(*line, QStringLiteral("Quantity")), QStringLiteral("3"));
        EXPECT_FALSE(FormPendingEdits::of(*tab).contains("/3")) << "typed back to the record's value: "
                                                                 << FormPendingEdits::of(*tab).dump();
        EXPECT_FALSE(loaded.differs(*tab));
    }
}
