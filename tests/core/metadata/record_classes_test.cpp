#include "core/db/record_registry.h"
#include "core/metadata/record_classes.h"
#include "support/printers.h"

#include <gtest/gtest.h>

// The app reaches records by class name only; after the start-up call every class of the local
// configuration tables must be there, with the object-map forms that forms load.
TEST(RecordClasses, StartUpRegistersEveryRecordClassByName)
{
    registerRecordClasses();
    const QStringList names = {
        QStringLiteral("AppInstance"),   QStringLiteral("MenuPath"),      QStringLiteral("MenuFormField"),
        QStringLiteral("MenuFormFieldV"), QStringLiteral("Module"),       QStringLiteral("ModuleGroup"),
        QStringLiteral("NavigationGroup"), QStringLiteral("TabHeader"),   QStringLiteral("TabLine"),
        QStringLiteral("DashboardTab"),  QStringLiteral("UserDashboard"), QStringLiteral("SavedSearchResult"),
        QStringLiteral("UserFavourite"), QStringLiteral("MessageBox"),    QStringLiteral("AppDefault"),
        QStringLiteral("RestType"),      QStringLiteral("ListOfValue"),   QStringLiteral("ActionHeader"),
        QStringLiteral("ZandoroApplication"),
    };
    for (const QString &name : names)
        EXPECT_NE(RecordRegistry::find(name), nullptr) << name.toStdString();
    ASSERT_NE(RecordRegistry::find(QStringLiteral("DashboardTab")), nullptr);
    EXPECT_TRUE(RecordRegistry::find(QStringLiteral("DashboardTab"))->toObjectMap);
    EXPECT_TRUE(RecordRegistry::find(QStringLiteral("SavedSearchResult"))->toObjectMap);
}
