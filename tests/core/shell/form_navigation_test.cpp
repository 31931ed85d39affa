/*
 * Checks that a pinned form is reopened by handing one request to the installed link navigation,
 * and that a pin without a document hands over nothing.
 */
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_path.h"
#include "core/shell/form_navigation.h"
#include "core/shell/shell_services.h"

#include <gtest/gtest.h>

namespace {

class RecordingLinks : public FormLinkNavigation {
public:
    void navigate(QObject *, const FormLinkRequest &request) override { requests.append(request); }
    QList<FormLinkRequest> requests;
};

TEST(PinnedForms, ReopenAsATableWithTheScreensMenuPathAndInstance)
{
    RecordingLinks links;
    // The service is given the address of a local object, so it is cleared again right after the
    // call. Clearing comes before the assertions because a failed ASSERT returns at once and would
    // leave a dangling pointer.
    ShellServices::setFormLinks(&links);
    auto header = std::make_shared<FormHeader>();
    header->entityPath = "purchaseOrders/300";
    header->formData = std::make_shared<Value>(Value{{"OrderNumber", "PO1"}});
    // Starts as LIST so that the TABLE seen later proves the call changed the shared header
    // itself.
    header->searchResultDisplayType = SearchResultDisplayType::LIST;
    const GlobalStates::PinnedForm screen{header, std::make_shared<MenuPath>(), std::make_shared<AppInstance>()};

    EXPECT_TRUE(GlobalStates::navigateToEntityForm(nullptr, screen, Value{{"from", "dock"}}));
    ShellServices::setFormLinks(nullptr);

    EXPECT_EQ(header->searchResultDisplayType, SearchResultDisplayType::TABLE);
    ASSERT_EQ(links.requests.size(), 1);
    const auto &r = links.requests[0];
    EXPECT_EQ(r.path, "purchaseOrders/300");
    EXPECT_EQ(r.formData, *header->formData);
    EXPECT_EQ(r.menuPath, screen.menuPath);
    EXPECT_EQ(r.instance, screen.instance);
    EXPECT_EQ(r.passThrough, (Value{{"from", "dock"}}));
}

// A navigation is installed here, so the false answer comes from the missing document and not from
// a missing receiver.
TEST(PinnedForms, WithoutADocumentNothingOpens)
{
    RecordingLinks links;
    ShellServices::setFormLinks(&links);
    EXPECT_FALSE(GlobalStates::navigateToEntityForm(nullptr, {}));
    ShellServices::setFormLinks(nullptr);
    EXPECT_TRUE(links.requests.isEmpty());
}

} // namespace
