#include "core/foundation/replacing_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <clocale>
#include <string>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the C library's locale at "C" (as a service or a bare shell starts) for one test.
class CLocale {
public:
    CLocale() : m_before(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~CLocale() { std::setlocale(LC_ALL, m_before.c_str()); }

private:
    std::string m_before;
};

// Export folders and file names come from the user: a name in any script is written and replaced
// whatever locale the process runs in.
TEST(ReplacingWriteTest, WritesAndReplacesFilesWithNonAsciiNames)
{
    const CLocale cLocale;
    TempDir temp;
    const QString names[] = {QStringLiteral("export.json"), QStringLiteral("Übersicht Bestellungen.json"),
                             QStringLiteral("заказы.json"), QStringLiteral("注文.yaml")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = temp.subdir(QStringLiteral("Ausfuhr-") + name.left(4));
        const QString path = QDir(folder).filePath(name);
        ASSERT_NO_THROW(ReplacingWrite::write(path, "first"));
        ASSERT_NO_THROW(ReplacingWrite::write(path, "second"));
        EXPECT_EQ(contentOf(path), QByteArray("second"));
        // Nothing of the temporary file is left beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
}

TEST(ReplacingWriteTest, AFailureNamesThePathAndLeavesItAlone)
{
    TempDir temp;
    const QString folder = temp.subdir(QStringLiteral("Données"));
    try {
        ReplacingWrite::write(folder, "bytes");
        ADD_FAILURE() << "a folder was replaced";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Données")), -1) << e.what();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
