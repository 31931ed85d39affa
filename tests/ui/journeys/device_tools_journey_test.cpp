#include "journey.h"

#include "core/admin/app_actions_service.h"
#include "core/device/create_audio.h"
#include "core/shell/shell_services.h"
#include "core/foundation/task.h"
#include "support/fake_http_server.h"
#include "ui/fields/generic_form_field.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

using DeviceTools = Journey;

// The speech sample from the App Actions screen (shown read-only, run as its button would): sent with the token from the owner-only
// file the settings name, and its audio text written where the settings say.
TEST_F(DeviceTools, TheSpeechSampleIsWrittenFromAppActions)
{
    FakeHttpServer service;
    service.route("POST", "/v1/text:synthesize", FakeResponse::json(R"({"audioContent":"SUQzBAAAAAAA"})"));
    const QString tokenPath = m_folder.filePath(QStringLiteral("speech.token"));
    {
        QFile token(tokenPath);
        ASSERT_TRUE(token.open(QIODevice::WriteOnly));
        token.write("ya29.journey-token\n");
    }
    QFile::setPermissions(tokenPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString output = m_folder.filePath(QStringLiteral("sample-audio.txt"));
    setSetting(QString::fromLatin1(CreateAudio::kBaseAddressKey), service.url().toString());
    setSetting(QString::fromLatin1(CreateAudio::kTokenFileKey), tokenPath);
    setSetting(QString::fromLatin1(CreateAudio::kOutputFileKey), output);

    ShellServices::navigation()->push(topPage(), {.page = PageNames::appActions});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    auto *action = waitForVisible<QWidget>(QStringLiteral("action_createAudio"));
    ASSERT_TRUE(action);
    auto *button = action->findChild<QPushButton *>(QStringLiteral("button"));
    ASSERT_TRUE(button);
    // The catalogue shows the speech sample without a press action: run its launcher as the
    // button would, on the App Actions page.
    ASSERT_TRUE(qobject_cast<GenericFormField *>(action));
    EXPECT_TRUE(qobject_cast<GenericFormField *>(action)->args().isReadonly.value_or(false));
    task::detach(AppActionsService::completeCreateAudio(topPage(), {}));
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().join(QLatin1Char(' ')).contains(QStringLiteral("The audio is written to"));
    })) << shownMessages().join(" / ").toStdString();
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "SUQzBAAAAAAA");
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests().front().header("Authorization"), "Bearer ya29.journey-token");
}

} // namespace
