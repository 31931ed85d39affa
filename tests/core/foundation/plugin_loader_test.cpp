#include "core/device/barcode_and_svg_plugin.h"
#include "core/foundation/plugin_loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

#include <sys/stat.h>

// An interface no plugin of the app offers.
class UnofferedInterface {
public:
    virtual ~UnofferedInterface() = default;
};
Q_DECLARE_INTERFACE(UnofferedInterface, "org.pontum.test.UnofferedInterface/1.0")

namespace {

const QString kPlugin = QStringLiteral("pontum_barcode_svg");
const QString kFileName = kPlugin + QStringLiteral(".so");

// Each case works on a folder of its own, then restores the folder the test run loads from.
class PluginLoaderTest : public testing::Test {
protected:
    void SetUp() override { m_buildFolder = Plugins::folder(); }
    void TearDown() override { Plugins::setFolder(m_buildFolder); }

    // The built plugin copied into a fresh folder of this test, made owner-only as a build makes it.
    QString copyOfBuiltPlugin(const QString &folderName)
    {
        const QString folder = m_temp.subdir(folderName);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString copy = QDir(folder).filePath(kFileName);
        EXPECT_TRUE(QFile::copy(QDir(m_buildFolder).filePath(kFileName), copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }

    static std::string loadError(const QString &name = kPlugin)
    {
        try {
            (void)Plugins::load(name, QStringLiteral("The test plugin"));
        } catch (const std::runtime_error &e) {
            return e.what();
        }
        return {};
    }

    QString m_buildFolder;
    TempDir m_temp;
};

TEST_F(PluginLoaderTest, TheBuiltPluginLoadsAndAnswersItsInterface)
{
    PluginSlot<BarcodeAndSvgPlugin> slot(kPlugin, QStringLiteral("The barcode and drawing plugin"));
    EXPECT_FALSE(slot.isLoaded());
    const BarcodeMatrix symbol = slot.get().encodePdf417(QStringLiteral("A-1"));
    EXPECT_TRUE(symbol.error.isEmpty());
    EXPECT_GT(symbol.width, 0);
    EXPECT_TRUE(slot.isLoaded());
}

// Whoever may change a plugin file, or the folder that holds it, could run code inside the app:
// such a plugin is refused with a reason, and so is anything that is not the plugin asked for.
TEST_F(PluginLoaderTest, RefusesWhatCannotBeTrusted)
{
    struct Case {
        const char *name;
        std::function<void(const QString &folder)> spoil;
        const char *reason;
    };
    const Case cases[] = {
        {"file writable by the group",
         [](const QString &folder) {
             QFile::setPermissions(QDir(folder).filePath(kFileName), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                        | QFileDevice::ExeOwner | QFileDevice::WriteGroup);
         },
         "can be written by other users"},
        {"file writable by anyone",
         [](const QString &folder) {
             QFile::setPermissions(QDir(folder).filePath(kFileName), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                        | QFileDevice::ExeOwner | QFileDevice::WriteOther);
         },
         "can be written by other users"},
        {"folder writable by anyone",
         [](const QString &folder) {
             QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::WriteOther | QFileDevice::ExeOther);
         },
         "can be written by other users"},
        {"file missing", [](const QString &folder) { QFile::remove(QDir(folder).filePath(kFileName)); }, "is missing"},
        {"not a plugin",
         [](const QString &folder) {
             QFile file(QDir(folder).filePath(kFileName));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a library");
         },
         "The test plugin could not be loaded"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = copyOfBuiltPlugin(QStringLiteral("case%1").arg(index++));
        c.spoil(folder);
        Plugins::setFolder(folder);
        const std::string error = loadError();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A plugin reached through links loads only when the file it leads to, every link on the way and
// every folder holding one of them are this user's alone to change.
TEST_F(PluginLoaderTest, EveryLinkOnTheWayAndWhereItLeadsAreJudged)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions anyoneWrites = ownerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther;
    struct Case {
        const char *name;
        QFileDevice::Permissions copyFolder;   // the folder of the real file
        QFileDevice::Permissions middleFolder; // the folder of a link between the two, when set
        QFileDevice::Permissions linkFolder;   // the plugin folder, holding the first link
        const char *reason;                    // null: it loads
    };
    const Case cases[] = {
        {"safe link to a safe copy", ownerOnly, {}, ownerOnly, nullptr},
        {"safe link to a copy others may change", anyoneWrites, {}, ownerOnly, "can be written by other users"},
        {"link in a folder others may write, to a safe copy", ownerOnly, {}, anyoneWrites, "can be written by other users"},
        {"chain of safe links", ownerOnly, ownerOnly, ownerOnly, nullptr},
        {"chain through a folder others may write", ownerOnly, anyoneWrites, ownerOnly, "can be written by other users"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = copyOfBuiltPlugin(QStringLiteral("copy%1").arg(index));
        QFile::setPermissions(copy, c.copyFolder);
        QString target = QDir(copy).filePath(kFileName);
        if (c.middleFolder.toInt() != 0) {
            const QString middle = m_temp.subdir(QStringLiteral("middle%1").arg(index));
            ASSERT_TRUE(QFile::link(target, QDir(middle).filePath(kFileName)));
            QFile::setPermissions(middle, c.middleFolder);
            target = QDir(middle).filePath(kFileName);
        }
        const QString links = m_temp.subdir(QStringLiteral("links%1").arg(index++));
        ASSERT_TRUE(QFile::link(target, QDir(links).filePath(kFileName)));
        QFile::setPermissions(links, c.linkFolder);
        Plugins::setFolder(links);
        const std::string error = loadError();
        if (c.reason)
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

// Whoever may rename a folder above the plugin's can swap the plugin's whole folder between the
// check and the load; a sticky folder (as /tmp) lets others add entries, never move ours.
TEST_F(PluginLoaderTest, EveryFolderAboveThePluginIsJudged)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions anyoneWrites = ownerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString outer = m_temp.subdir(QStringLiteral("outer"));
    const QString inner = m_temp.subdir(QStringLiteral("outer/inner"));
    QFile::setPermissions(inner, ownerOnly);
    const QString folder = m_temp.subdir(QStringLiteral("outer/inner/plugins"));
    QFile::setPermissions(folder, ownerOnly);
    ASSERT_TRUE(QFile::copy(QDir(m_buildFolder).filePath(kFileName), QDir(folder).filePath(kFileName)));
    QFile::setPermissions(QDir(folder).filePath(kFileName), ownerOnly);
    Plugins::setFolder(folder);

    QFile::setPermissions(outer, anyoneWrites);
    const std::string refused = loadError();
    EXPECT_NE(refused.find("can be written by other users"), std::string::npos) << refused;
    EXPECT_NE(refused.find("outer"), std::string::npos) << refused;

    ASSERT_EQ(::chmod(QFile::encodeName(outer).constData(), 01777), 0);
    EXPECT_EQ(loadError(), "");
    QFile::setPermissions(outer, ownerOnly);
}

TEST_F(PluginLoaderTest, NoFolderAndAnotherKindAreSaid)
{
    Plugins::setFolder({});
    EXPECT_NE(loadError().find("no plugin folder is set"), std::string::npos);

    Plugins::setFolder(m_buildFolder);
    PluginSlot<UnofferedInterface> slot(kPlugin, QStringLiteral("The test plugin"));
    try {
        (void)slot.get();
        ADD_FAILURE() << "a plugin of another kind was taken";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("is of another kind"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(slot.isLoaded());
}

} // namespace
