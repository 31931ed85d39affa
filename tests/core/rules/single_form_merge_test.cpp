// The merged change set a single-form submission starts from.
#include "core/document/form_header.h"
#include "core/document/form_header_utils.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<FormHeader> documentOf(const QString &path)
{
    return FormHeader::withEntity(path, std::make_shared<EntityDefinition>(path, std::nullopt, EntityType::oracleCloud));
}

void addField(FormHeader &document, const QString &name, const QString &text, bool edited)
{
    auto field = std::make_shared<MenuFormField>(name);
    document.formFields->push_back(field);
    document.fieldTexts->setText(*field, text);
    document.fieldTexts->setChanged(*field, edited);
}

TEST(SingleFormMerge, UneditedDocumentGivesItsPathWithAnEmptyMap)
{
    const auto doc = documentOf(QStringLiteral("purchaseOrders"));
    EXPECT_EQ(FormHeaderUtils(doc).mergeChangedDataForSingleFormSubmission(), (Value{{"purchaseOrders", Value::object()}}));
}

TEST(SingleFormMerge, LinesChildFormsAndANewMapOnEveryCall)
{
    const auto header = documentOf(QStringLiteral("purchaseOrders"));
    const auto edited = documentOf(QStringLiteral("lines"));
    addField(*edited, QStringLiteral("Quantity"), QStringLiteral("4"), true);
    addField(*edited, QStringLiteral("Price"), QStringLiteral("2"), false);
    header->formLines->push_back(edited);
    header->formLines->push_back(documentOf(QStringLiteral("lines")));
    const auto shipment = documentOf(QStringLiteral("shipments"));
    addField(*shipment, QStringLiteral("Carrier"), QStringLiteral("UPS"), true);
    header->childForms->insert(QStringLiteral("Shipments"), shipment);

    const Value first = FormHeaderUtils(header).mergeChangedDataForSingleFormSubmission();
    EXPECT_EQ(first, (Value{{"purchaseOrders", {{"lines", {{{"lines", {{"Quantity", "4"}}}}, {{"lines", Value::object()}}}}}},
                            {"Shipments", {{"shipments", {{"Carrier", "UPS"}}}}}}));
    const std::shared_ptr<Value> stored = header->changedDataForSingleForm;
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, first);

    shipment->fieldTexts->setText(*shipment->formFields->front(), QStringLiteral("DHL"));
    const Value second = FormHeaderUtils(header).mergeChangedDataForSingleFormSubmission();
    EXPECT_NE(header->changedDataForSingleForm, stored) << "an earlier merge is replaced, not changed";
    EXPECT_EQ(second["Shipments"]["shipments"]["Carrier"], Value("DHL"));
    EXPECT_EQ((*stored)["Shipments"]["shipments"]["Carrier"], Value("UPS"));
}

} // namespace
