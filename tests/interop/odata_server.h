#pragma once

// The OData test server (tests/odata_server), started once for the whole interop executable on
// free loopback ports and shared by every test in it. It serves the same orders on three ports:
// plain, behind an SAP-style CSRF session, and behind one whose first token of each session has
// always expired.

#include "core/metadata/app_instance.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <array>
#include <chrono>
#include <memory>

inline constexpr auto kCallTimeout = std::chrono::seconds(30);

// An instance of the test server's orders as an instance form stores it: the port held apart from
// the host name, basic sign-in of the clerk (credentials set by the caller's sign-in).
inline std::shared_ptr<AppInstance> ordersInstance(qint64 id, EntityType kind, int port)
{
    auto instance = std::make_shared<AppInstance>();
    instance->id = id;
    instance->type = kind;
    instance->instanceName = QStringLiteral("Orders");
    instance->instanceCode = QStringLiteral("ORD");
    instance->hostName = QStringLiteral("http://127.0.0.1");
    instance->hostPort = port;
    instance->authorizationType = AuthorizationType::basic;
    return instance;
}

class ODataServer : public testing::Environment {
public:
    enum Port { plain, csrf, expiringCsrf };
    static inline std::array<int, 3> ports{};

    void SetUp() override
    {
        const QString dir = QStringLiteral(PONTUM_ODATA_SERVER_DIR);
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        ASSERT_FALSE(node.isEmpty()) << "node is not installed: run scripts/install-deps.sh";
        ASSERT_TRUE(QFileInfo::exists(dir + QStringLiteral("/node_modules/@sap/cds/package.json")))
            << "the OData test server is not installed in " << dir.toStdString() << ": run scripts/install-deps.sh";

        m_process = std::make_unique<QProcess>();
        m_process->setWorkingDirectory(dir);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(node, {QStringLiteral("server.js")});
        ASSERT_TRUE(m_process->waitForStarted(30000)) << m_process->errorString().toStdString();

        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && clock.elapsed() < std::chrono::milliseconds(std::chrono::seconds(120)).count()) {
            if (!m_process->waitForReadyRead(1000) && m_process->state() != QProcess::Running)
                break;
            out += m_process->readAllStandardOutput();
        }
        const QList<QByteArray> words = out.trimmed().split(' ');
        ASSERT_TRUE(words.size() == 4 && words.at(0) == "listening")
            << "the OData test server did not start: " << out.toStdString()
            << m_process->readAllStandardError().toStdString();
        for (int i = 0; i < 3; ++i) {
            ports[i] = words.at(i + 1).toInt();
            ASSERT_GT(ports[i], 0);
        }
    }

    void TearDown() override
    {
        if (!m_process)
            return;
        m_process->closeWriteChannel();  // the server ends when its input closes
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

private:
    std::unique_ptr<QProcess> m_process;
};
