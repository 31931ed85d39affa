#include "core/document/form_header.h"
#include "core/lov/init_lov_values.h"
#include "core/lov/lov_cache.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/global_states.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class InitLovValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        // Fields that have a configured list; none of them can reach a back end from here.
        CacheState::instance().lovFieldNames = {QStringLiteral("DispatchState"), QStringLiteral("Picked"),
                                               QStringLiteral("Cached"),        QStringLiteral("ActionCode"),
                                               QStringLiteral("ReceiptSourceCode")};
    }
    void TearDown() override { GlobalStates::reset(); }

    static std::shared_ptr<EntityDefinition> definitionWith(const QStringList &names, const QString &path)
    {
        auto definition = std::make_shared<EntityDefinition>(path, std::nullopt, EntityType::oracleCloud);
        definition->formFields = std::make_shared<EntityDefinition::FieldList>();
        for (const QString &name : names)
            definition->formFields->append(std::make_shared<MenuFormField>(name));
        return definition;
    }
    static std::shared_ptr<FormHeader> document(std::shared_ptr<EntityDefinition> definition,
                                                std::optional<Value> formData)
    {
        auto header = std::make_shared<FormHeader>();
        header->entityDefinition = std::move(definition);
        header->formData = formData ? std::make_shared<Value>(std::move(*formData)) : nullptr;
        return header;
    }
    static bool cached(const char *key) { return LovCache::find(QString::fromLatin1(key)).has_value(); }
};

TEST_F(InitLovValuesTest, FillsListedFieldsThatHaveNoListYet)
{
    auto definition = definitionWith({QStringLiteral(" DispatchState "), QStringLiteral("Picked"),
                                      QStringLiteral("Cached"), QStringLiteral("ActionCode"),
                                      QStringLiteral("NotListed")},
                                     QStringLiteral("shipmentLines"));
    (*definition->formFields)[1]->selectPathCode = QStringLiteral("PICKS");
    const Value kept{{"K", "Kept"}};
    LovCache::store(QStringLiteral("Cached"), kept);

    InitLovValues(document(definition, Value::object())).set();

    for (const char *name : {"DispatchState", "FromDispatchState", "ToDispatchState"})
        EXPECT_TRUE(LovCache::hasNonEmptyList(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(cached("Picked")) << "a path-code field gets its list when opened";
    EXPECT_EQ(LovCache::find(QStringLiteral("Cached")), kept);
    EXPECT_FALSE(cached("NotListed"));
    // Not a shipment entity: an empty list, which a later set() looks up again.
    ASSERT_TRUE(cached("ActionCode"));
    EXPECT_EQ(*LovCache::find(QStringLiteral("ActionCode")), Value::object());
    EXPECT_FALSE(LovCache::hasNonEmptyList(QStringLiteral("ActionCode")));
}

TEST_F(InitLovValuesTest, WithoutFormFieldsChecksEveryKeyOfTheData)
{
    auto definition = definitionWith({}, QStringLiteral("receipts"));
    const Value formData = Value::parse(
        R"({"Header":1,"items":[{"Qty":1,"DispatchState":"READY"},"stray",{"ReceiptSourceCode":"VENDOR"}]})");
    InitLovValues(document(definition, formData)).set();
    EXPECT_TRUE(LovCache::hasNonEmptyList(QStringLiteral("DispatchState")));
    EXPECT_TRUE(LovCache::hasNonEmptyList(QStringLiteral("ReceiptSourceCode")));
    EXPECT_FALSE(cached("Header"));
    EXPECT_FALSE(cached("Qty"));
}

TEST_F(InitLovValuesTest, NothingWithoutDefinitionOrData)
{
    InitLovValues(nullptr).set();
    InitLovValues(document(nullptr, std::nullopt)).set();
    InitLovValues(document(nullptr, Value::object())).set();
    EXPECT_TRUE(CacheState::instance().lovMapValues.isEmpty());
}

} // namespace
