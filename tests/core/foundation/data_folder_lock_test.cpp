#include "core/foundation/data_folder_lock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>

#include <functional>
#include <thread>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user most Linux systems have and nobody logs in as: another user for the tests that need
// one (only root may give a file away).
constexpr uid_t kNobody = 65534;

bool isRoot()
{
    return ::geteuid() == 0;
}

// What a copy of the app writes into its lock, with another process id.
QByteArray lockNaming(qint64 pid)
{
    TempDir scratch;
    QLockFile real(scratch.filePath(QStringLiteral("probe.lock")));
    if (!real.tryLock(0))
        return {};
    QFile file(scratch.filePath(QStringLiteral("probe.lock")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    real.unlock();
    lines[0] = QByteArray::number(pid);
    return lines.join('\n');
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    if (!gone.waitForStarted())
        return 0;
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

struct LeftLock {
    const char *name;
    std::function<QByteArray()> contents;
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    std::optional<uid_t> owner; // root only
};

} // namespace

// A lock file that names no running process is taken over, whoever left it and whatever it holds.
TEST(DataFolderLockTest, ALockNamingNoRunningProcessIsTakenOver)
{
    const std::vector<LeftLock> cases = {
        {"empty", [] { return QByteArray(); }},
        {"garbled", [] { return QByteArray("not a lock\n"); }},
        {"empty and unreadable", [] { return QByteArray(); }, QFile::Permissions()},
        {"its process ended", [] { return lockNaming(endedProcessId()); }},
        {"another user's, its process ended", [] { return lockNaming(endedProcessId()); },
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, kNobody},
    };
    for (const LeftLock &c : cases) {
        if (c.owner && !isRoot())
            continue; // only root can leave a file of another user's here
        TempDir folder;
        const QString lockPath = folder.filePath(DataFolderLock::kFileName);
        {
            QFile file(lockPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            file.write(c.contents());
        }
        // Left long ago: a young file that names no process is one another start still writes.
        {
            QFile aged(lockPath);
            ASSERT_TRUE(aged.open(QIODevice::ReadWrite)) << c.name;
            ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime))
                << c.name;
        }
        ASSERT_TRUE(QFile::setPermissions(lockPath, c.permissions)) << c.name;
        if (c.owner)
            ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), *c.owner, *c.owner), 0) << c.name;

        const DataFolderLock lock(folder.path());
        EXPECT_TRUE(lock.isHeld()) << c.name << ": " << lock.refusal().value_or(QString()).toStdString();
        EXPECT_EQ(DataFolderLock(folder.path()).refusal(), DataFolderLock::inUseText(QDir::toNativeSeparators(folder.path())))
            << c.name << ": the taken lock holds against the next copy";
    }
}

// A lock that a running process holds stops the start: one of this user's names the folder in use,
// one of another user's names that user and how to clear it.
TEST(DataFolderLockTest, ALockHeldByARunningProcessIsNamed)
{
    TempDir folder;
    const QString shown = QDir::toNativeSeparators(folder.path());
    const DataFolderLock first(folder.path());
    ASSERT_TRUE(first.isHeld());
    EXPECT_EQ(DataFolderLock(folder.path()).refusal(), DataFolderLock::inUseText(shown));

    if (!isRoot())
        GTEST_SKIP() << "only root can give the lock to another user";
    TempDir shared;
    const QString lockPath = shared.filePath(DataFolderLock::kFileName);
    {
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lockNaming(QCoreApplication::applicationPid()));
    }
    ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), kNobody, kNobody), 0);
    const DataFolderLock second(shared.path());
    ASSERT_FALSE(second.isHeld());
    const QString refusal = *second.refusal();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("The data folder %1 is locked by another user, ").arg(QDir::toNativeSeparators(shared.path()))))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid()))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("remove the file %1").arg(QDir::toNativeSeparators(lockPath)))) << refusal.toStdString();
    EXPECT_TRUE(QFile::exists(lockPath)) << "a live lock stays";
}

// A data folder every user may write, or another user's, is refused before its lock is taken; one
// that the owner's group may write is allowed.
TEST(DataFolderLockTest, AFolderOthersMayChangeIsRefused)
{
    struct FolderCase {
        const char *name;
        mode_t mode;
        std::optional<uid_t> owner;
        const char *refusalStart; // null: allowed
    };
    const std::vector<FolderCase> cases = {
        {"the owner's alone", 0700, std::nullopt, nullptr},
        {"readable by all", 0755, std::nullopt, nullptr},
        {"writable by the owner's group", 0770, std::nullopt, nullptr},
        {"writable by every user", 0777, std::nullopt, "can be written by every user of this computer"},
        {"writable by every user, sticky", 01777, std::nullopt, "can be written by every user of this computer"},
        {"another user's", 0755, kNobody, "belongs to another user"},
    };
    for (const FolderCase &c : cases) {
        if (c.owner && !isRoot())
            continue;
        TempDir parent;
        const QString folder = parent.subdir(QStringLiteral("data"));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0) << c.name;
        if (c.owner)
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), *c.owner, *c.owner), 0) << c.name;
        const DataFolderLock lock(folder);
        if (!c.refusalStart) {
            EXPECT_TRUE(lock.isHeld()) << c.name << ": " << lock.refusal().value_or(QString()).toStdString();
            continue;
        }
        ASSERT_FALSE(lock.isHeld()) << c.name;
        const QString refusal = *lock.refusal();
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("The data folder %1 ").arg(QDir::toNativeSeparators(folder))))
            << c.name << ": " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String(c.refusalStart))) << c.name << ": " << refusal.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(DataFolderLock::kFileName))) << c.name << ": nothing written there";
    }
}

// Another start makes its lock file first and writes its process into it a moment later: a lock
// found empty and young is waited for, never removed, and once it names that process the start
// stops.
TEST(DataFolderLockTest, ALockBeingWrittenIsNotTakenOver)
{
    TempDir folder;
    const QString lockPath = folder.filePath(DataFolderLock::kFileName);
    {
        QFile made(lockPath);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const QByteArray naming = lockNaming(QCoreApplication::applicationPid());
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QFile file(lockPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(naming);
    });
    const DataFolderLock second(folder.path());
    writer.join();
    EXPECT_FALSE(second.isHeld());
    QFile kept(lockPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the lock being made stays";
    EXPECT_EQ(kept.readAll(), naming);
}

namespace {

constexpr const char *kRaceFolderVariable = "PONTUM_LOCK_RACE_FOLDER";

} // namespace

// One start of the race below, run as a process of its own: it takes the lock, says whether it
// holds it, and keeps it until its input closes. Skipped when run without a folder.
TEST(DataFolderLockRace, OneStart)
{
    const QString folder = qEnvironmentVariable(kRaceFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only by the race test";
    const DataFolderLock lock(folder);
    std::printf("lock:%s\n", lock.isHeld() ? "held" : "refused");
    std::fflush(stdout);
    QFile input;
    (void)input.open(stdin, QIODevice::ReadOnly);
    (void)input.readAll();
}

// Two copies started on one folder at the same moment, again and again, on a new folder and on
// one with a left lock to take over: never do both hold the lock.
TEST(DataFolderLockRace, TwoStartsAtOnceNeverBothHoldTheLock)
{
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        TempDir folder;
        if (round % 2) {
            QFile left(folder.filePath(DataFolderLock::kFileName));
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write(round % 4 == 1 ? QByteArray() : lockNaming(endedProcessId()));
            ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRaceFolderVariable), folder.path());
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 2; ++i) {
            auto start = std::make_unique<QProcess>();
            start->setProcessEnvironment(environment);
            start->setProcessChannelMode(QProcess::SeparateChannels);
            starts.push_back(std::move(start));
        }
        for (auto &start : starts)
            start->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DataFolderLockRace.OneStart")});
        int held = 0;
        int answered = 0;
        for (auto &start : starts) {
            ASSERT_TRUE(start->waitForStarted(10000));
            QByteArray out;
            while (!out.contains("lock:") && start->waitForReadyRead(10000))
                out += start->readAllStandardOutput();
            while (out.indexOf('\n', out.indexOf("lock:")) < 0 && start->waitForReadyRead(1000))
                out += start->readAllStandardOutput();
            answered += out.contains("lock:held") || out.contains("lock:refused") ? 1 : 0;
            held += out.contains("lock:held") ? 1 : 0;
        }
        for (auto &start : starts) {
            start->closeWriteChannel();
            EXPECT_TRUE(start->waitForFinished(10000));
        }
        EXPECT_EQ(answered, 2);
        EXPECT_EQ(held, 1);
    }
}
