#include "core/foundation/db_zip_file.h"
#include "core/foundation/gzip_codec.h"
#include "support/file_bytes.h"
#include "support/printers.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(DbZipFile, PacksTheDatabaseAsAGzipStreamBesideIt)
{
    TempDir dir;
    QByteArray database("SQLite format 3");
    database.append(QByteArray(4096, '\0')).append("tail");
    writeFileBytes(dir.filePath(QStringLiteral("zandoro_erp.db")), database);
    writeFileBytes(dir.filePath(QStringLiteral("zandoro_erp.txt")), "an older pack");

    CommonUtils::createDbZipFile(QStringLiteral("zandoro_erp"), dir.path());

    const QByteArray packed = readFileBytes(dir.filePath(QStringLiteral("zandoro_erp.txt")));
    ASSERT_GE(packed.size(), 2);
    EXPECT_EQ(quint8(packed[0]), 0x1f); // gzip magic
    EXPECT_EQ(quint8(packed[1]), 0x8b);
    EXPECT_EQ(gzip::decompress(packed, database.size()), database);
}

TEST(DbZipFile, NameNeverLeavesTheFolderAndFailuresThrow)
{
    TempDir dir;
    const QString inner = dir.subdir(QStringLiteral("inner"));
    writeFileBytes(dir.filePath(QStringLiteral("outside.db")), "outside");
    // "../outside" names a file one level up; only its base name counts, which is missing in inner.
    EXPECT_THROW(CommonUtils::createDbZipFile(QStringLiteral("../outside"), inner), std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outside.txt"))));
    EXPECT_THROW(CommonUtils::createDbZipFile(QStringLiteral(".."), inner), std::runtime_error);
    EXPECT_THROW(CommonUtils::createDbZipFile(QStringLiteral("missing"), dir.path()), std::runtime_error);
}
