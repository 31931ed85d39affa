/*
 * Checks how a document path picks a validation type, and how an item field that has changed puts
 * serial-control conditions on its FormHeader. A check that is given another field's name and
 * value works from those; one given neither turns to the organisation on the changed record, and
 * with an organisation it asks a fake server about the item. The conditions live on the shared
 * document rather than in the check, so they carry over between calls until something clears or
 * replaces them. Both fixtures reset the global state before and after a test, because the
 * signed-in sessions are held in singletons.
 */
#include "core/connectors/connector_fakes.h"
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/session/session_state.h"
#include "core/form/form_validation.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// The near misses pin the comparison down: leaving off the final s, or starting with a capital,
// gives none, and so does an absent path.
TEST(FormValidationType, ChosenByExactPiecesOfThePath)
{
    const std::pair<std::optional<QString>, FormValidationType> cases[] = {
        {QStringLiteral("inventoryTransactions"), FormValidationType::inventoryTransaction},
        {QStringLiteral("receivingReceiptRequests"), FormValidationType::receivingReceipt},
        {QStringLiteral("pickTransactions"), FormValidationType::salesTransaction},
        {QStringLiteral("resourceTransactions"), FormValidationType::wipTransaction},
        {QStringLiteral("materialTransactions"), FormValidationType::none},
        {QStringLiteral("inventoryTransaction"), FormValidationType::none},
        {QStringLiteral("InventoryTransactions"), FormValidationType::none},
        {std::nullopt, FormValidationType::none},
    };
    for (const auto &[path, type] : cases)
        EXPECT_EQ(GenericFormValidation::findFormValidationType(path), type) << path.value_or(QStringLiteral("none")).toStdString();
}

class AssigningValidation : public testing::Test {
protected:
    AssigningValidation() { GlobalStates::reset(); }
    ~AssigningValidation() override { GlobalStates::reset(); }

    // Builds a new check on each call, but all of them point at the same document, so a second
    // call sees the conditions the first one left. The key "rec" is where the organisation tests
    // place their record in changedData.
    AssignFormValidation check(const QString &field, std::optional<QString> otherName, std::optional<QString> otherValue)
    {
        AssignFormValidation v;
        v.formHeader = document;
        v.fieldName = field;
        v.fieldValue = QStringLiteral("AS100");
        v.otherFieldName = std::move(otherName);
        v.otherFieldValue = std::move(otherValue);
        v.changedDataKey = Value("rec");
        return v;
    }
    // Renders each condition as text, so that one comparison covers code, name, description and
    // isPassed together. The list itself must exist, as it is dereferenced without a check.
    QStringList conditions() const
    {
        QStringList out;
        for (const auto &c : *document->formValidationConditions)
            out << c->toString();
        return out;
    }

    // GoogleTest builds the fixture anew for each test, so no condition leaks from one test into
    // the next.
    std::shared_ptr<FormHeader> document = FormHeader::path(QStringLiteral("inventoryTransactions"));
};

TEST_F(AssigningValidation, SerialGenerationGivesOneConditionPerCode)
{
    // The second pass repeats the first on the same document; the comparison below then fails if
    // the repeat adds a second condition with the same code.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(awaitTask(check(QStringLiteral("Item"), QStringLiteral("serialGenerationValue"),
                                  QStringLiteral("Predefined serial numbers"))
                                .assignValidation()),
                  std::nullopt);
    EXPECT_EQ(conditions(), QStringList{QStringLiteral("FormValidationCondition{code: FormValidationConditionCode.INV_SERIAL_CONTROL, "
                                                       "name: 2, description: Predefined serial numbers, isPassed: false}")});
    // Neither meaning may add a condition. The list is emptied first because the passes above left
    // one in it, which would hide the result.
    for (const char *meaning : {"No Serial Number Control", "Unknown meaning"}) {
        document->formValidationConditions->clear();
        (void)awaitTask(check(QStringLiteral("ItemNumber"), QStringLiteral("SerialGenerationValue"), QString::fromUtf8(meaning))
                            .assignValidation());
        EXPECT_TRUE(conditions().isEmpty()) << meaning;
    }
    (void)awaitTask(check(QStringLiteral("Item"), QStringLiteral("LotControlValue"), QStringLiteral("Predefined serial numbers"))
                        .assignValidation());
    // The same text gave a condition under serialGenerationValue, so it is the other field's name,
    // and not its value alone, that decides.
    EXPECT_TRUE(conditions().isEmpty());
}

TEST_F(AssigningValidation, ASerialProfileIsAConditionEvenWhenEmpty)
{
    (void)awaitTask(check(QStringLiteral("Product"), QStringLiteral("serialNumberProfile"), QString()).assignValidation());
    // Has to be an ASSERT: calling front() on an empty list would be undefined behaviour.
    ASSERT_EQ(document->formValidationConditions->size(), 1u);
    EXPECT_EQ(document->formValidationConditions->front()->code, FormValidationConditionCode::SAP_SERIAL_CONTROL);
    EXPECT_EQ(document->formValidationConditions->front()->description, QStringLiteral("Serial profile is enabled for the product"));
}

TEST_F(AssigningValidation, WithoutAnOrganisationNothingIsAskedAndTheStatusIsFalse)
{
    // Three results are told apart in these tests: no value when another field supplied the
    // answer, false here where no organisation is set, and true after an item look-up.
    EXPECT_EQ(awaitTask(check(QStringLiteral("Item"), std::nullopt, std::nullopt).assignValidation()), false);
    EXPECT_TRUE(conditions().isEmpty());
}

TEST_F(AssigningValidation, TheOrganisationIsFoundOnTheRecordOrOneLevelDownInEntryOrder)
{
    // Entry "1" comes before OrganizationCode, so its nested OrganizationId is taken and the code
    // M1 on the record itself is left out. The number 204 comes back as text.
    document->changedData = std::make_shared<Value>(
        Value{{"rec", Value{{"1", Value{{"OrganizationId", 204}}}, {"OrganizationCode", "M1"}}}});
    EXPECT_EQ(check(QStringLiteral("Item"), std::nullopt, std::nullopt).organisationOfRecord(),
              (std::map<QString, QString>{{QStringLiteral("OrganizationId"), QStringLiteral("204")}}));
    // With no nested entry in the way, the code directly on the record is the one found.
    document->changedData = std::make_shared<Value>(Value{{"rec", Value{{"OrganizationCode", "M1"}}}});
    EXPECT_EQ(check(QStringLiteral("Item"), std::nullopt, std::nullopt).organisationOfRecord(),
              (std::map<QString, QString>{{QStringLiteral("OrganizationCode"), QStringLiteral("M1")}}));
}

// The item look-up of the organisation road, against a fake Oracle Cloud host.
class ValidatingItems : public ConnectorTest {
protected:
    // Registers one Oracle instance in both the session list and the map by type, because the test
    // hands the check no instance and the look-up has to find it there.
    ValidatingItems()
    {
        GlobalStates::reset();
        auto instance = std::make_shared<AppInstance>();
        instance->id = 3;
        instance->type = EntityType::oracleCloud;
        instance->instanceCode = QStringLiteral("ORA");
        // The routed paths begin with a slash, so the host name is kept without a closing one.
        instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        instance->baseApi = QStringLiteral("11.13.18.05");
        SessionState::instance().activeSessions << instance;
        SessionState::instance().activeSessionsMap[EntityType::oracleCloud] = {QStringLiteral("u"), QStringLiteral("p"), instance};
    }
    ~ValidatingItems() override { GlobalStates::reset(); }
};

TEST_F(ValidatingItems, TheItemQueryNamesItemAndOrganisationAndReplacesEarlierConditions)
{
    server.route("GET", "/SCM/resources/11.13.18.05/itemsV2",
                 FakeResponse::json(R"({"items":[{"SerialGenerationValue":"Dynamic entry at sales order issue"}]})"));
    auto document = FormHeader::path(QStringLiteral("inventoryTransactions"));
    // SCM here and the instance's baseApi supply the first and third pieces of the path routed
    // above.
    document->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("inventoryTransactions"),
                                                                    QStringLiteral("SCM"), EntityType::oracleCloud);
    document->changedData = std::make_shared<Value>(Value{{"rec", Value{{"OrganizationCode", "M1"}}}});
    // A condition with a different code is put in beforehand, to show that a look-up replaces the
    // whole list and not just its own code.
    auto sap = std::make_shared<FormValidationCondition>();
    sap->code = FormValidationConditionCode::SAP_SERIAL_CONTROL;
    document->formValidationConditions->push_back(sap);

    AssignFormValidation check;
    check.formHeader = document;
    check.fieldName = QStringLiteral("Item");
    check.fieldValue = QStringLiteral("AS100");
    check.changedDataKey = Value("rec");
    EXPECT_EQ(awaitTask(check.assignValidation()), true);
    ASSERT_EQ(server.requests().size(), 1u);
    // The field Item is sent as ItemNumber, followed by the organisation from the record. Decoding
    // first keeps the comparison independent of how the separators were escaped.
    EXPECT_EQ(server.requests().front().url().query(QUrl::FullyDecoded),
              QStringLiteral("q=ItemNumber=AS100;OrganizationCode=M1;"));
    ASSERT_EQ(document->formValidationConditions->size(), 1u) << "earlier conditions are dropped";
    // The name is a number chosen from the reply's text: this meaning gives 6, where "Predefined
    // serial numbers" gave 2.
    EXPECT_EQ(document->formValidationConditions->front()->name, QStringLiteral("6"));
    EXPECT_EQ(document->formValidationConditions->front()->description, QStringLiteral("Dynamic entry at sales order issue"));
}

} // namespace
