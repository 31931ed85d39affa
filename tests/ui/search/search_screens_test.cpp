#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/shell_services.h"
#include "ui/search/search_screens.h"
#include "ui/shell/navigator.h"

#include "support/printers.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class SearchStandIns : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        SearchScreens::install();
    }
    void TearDown() override { GlobalStates::reset(); }

    static QString cardText(QWidget *page)
    {
        auto *label = page->findChild<QLabel *>(QStringLiteral("fullPageCardMessage"));
        return label ? label->text() : QStringLiteral("<none>");
    }
    static void grabAt(QWidget *page, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            page->resize(size);
            page->grab().save(QStringLiteral("screenshots/%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
        }
    }
};

TEST_F(SearchStandIns, TheResultAndFormPagesSayWhatWouldBeShown)
{
    std::unique_ptr<QWidget> result(
        PageRegistry::create({.page = QStringLiteral("SearchResultScreen"), .title = QStringLiteral("Items"),
                              .data = Value{{"rows", 3}}}));
    EXPECT_EQ(result->objectName(), QStringLiteral("SearchResultScreen"));
    EXPECT_EQ(cardText(result.get()), QStringLiteral("3 rows found. The result screen is not available yet."));
    grabAt(result.get(), QStringLiteral("search_result_stand_in"));

    std::unique_ptr<QWidget> form(PageRegistry::create({.page = QStringLiteral("EntityFormScreen")}));
    EXPECT_EQ(cardText(form.get()), QStringLiteral("The form screen is not available yet."));
    grabAt(form.get(), QStringLiteral("entity_form_stand_in"));
}

} // namespace
