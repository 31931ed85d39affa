#include "core/foundation/enums.h"
#include "core/foundation/str_to_enum.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

template <typename E>
QStringList shortForms()
{
    QStringList names;
    for (E value : allValues<E>())
        names.append(toValue(value));
    return names;
}

QStringList words(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

} // namespace

// Lists of all values (settings choices, generated select lists) follow declaration order.
TEST(SharedEnumerations, DeclarationOrderOfTheReorderedVocabularies)
{
    EXPECT_EQ(shortForms<EntityType>(),
              words("oracleCloud oracleEBS oracleCloudSimilar sapHana sapHanaCloud sapHanaCloudSimilar msDynamics "
                    "msDynamicsBusiness serviceNow salesForce zanREST externalREST quickBooks local Others chart "
                    "scan modulePath"));
    EXPECT_EQ(shortForms<InputType>(), words("textField checkBox select button textWoScan json date dateTime time "
                                             "number searchField switchField defferedSelect text"));
    EXPECT_EQ(shortForms<FormHeaderStatus>(),
              words("loadingFailed loaded updated updateFailed accessDenied refreshed validationFailedForSave"));
    EXPECT_EQ(shortForms<SearchResultDisplayType>(), words("TABLE LIST TILE"));
    EXPECT_EQ(shortForms<ResultDisplayType>(), shortForms<SearchResultDisplayType>());
    static_assert(!std::is_same_v<ResultDisplayType, SearchResultDisplayType>);
    EXPECT_EQ(shortForms<EntityFormFieldActionValue>().mid(14),
              words("removeIsRequiredInSearch isRequiredInSearch inTransient"));
}

TEST(SharedEnumerations, FormDisplayTypeFromStoredText)
{
    struct Case {
        std::optional<QString> text;
        FormDisplayType expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, FormDisplayType::unKnown},
        {QStringLiteral("gantt"), FormDisplayType::gantt},
        {QStringLiteral("FormDisplayType.hirearchy"), FormDisplayType::hirearchy},
        {QStringLiteral("hierarchy"), FormDisplayType::unKnown},
        {QStringLiteral("list"), FormDisplayType::list},
        {QStringLiteral("testCase"), FormDisplayType::testCase},
        {QStringLiteral("unKnown"), FormDisplayType::unKnown},
        {QStringLiteral(" table"), FormDisplayType::unKnown},
        {QStringLiteral("TABLE"), FormDisplayType::unKnown},
        {QStringLiteral("InputType.table"), FormDisplayType::unKnown},
        {QString(), FormDisplayType::unKnown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToEnum::getFormDisplayType(c.text), c.expected) << c.text.value_or(QStringLiteral("<absent>")).toStdString();
}
