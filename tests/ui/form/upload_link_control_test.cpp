// The upload control of a record's link, as the record shows it: a file picked on the device goes
// to the link's address under its own name, never under the folders it lies in.
#include "core/foundation/enums.h"
#include "core/foundation/task.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "support/event_waits.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"
#include "ui/form/link_views.h"
#include "ui/kit/file_upload.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(UploadLinkControl, SendsThePickedFileUnderItsOwnNameOnly)
{
    FakeHttpServer server;
    server.route("POST", "/ebs/docs/1", FakeResponse::json(R"({"id":1})", 201));
    TempDir dir;
    const QString folder = dir.subdir(QStringLiteral("private/reports"));
    const QString path = folder + QStringLiteral("/q3 figures.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();

    auto instance = std::make_shared<AppInstance>();
    instance->id = 3;
    instance->type = EntityType::oracleCloudSimilar; // the REST services that take uploads
    instance->instanceCode = QStringLiteral("ORA");
    instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
    const FileUpload::Browser previous = FileUpload::setBrowser(
        [path](QObject *, QString) -> QCoro::Task<std::optional<FileDetails>> {
            co_return FileDetails{path, path, false, QStringLiteral("file_copy"), 5, {}};
        });
    // The record's upload link, inside its entity's service on the instance.
    const auto definition =
        std::make_shared<const EntityDefinition>(QStringLiteral("docs"), std::nullopt, EntityType::oracleCloudSimilar);
    UploadLinkControl control(instance, definition, server.url(QStringLiteral("/ebs/docs/1")).toString());
    QSignalSpy ended(&control, &UploadLinkControl::uploadEnded);
    task::detach(control.control()->selectFile());
    const bool picked = runEventsUntil([&] { return control.control()->selectedFile().has_value(); }, 5000);
    FileUpload::setBrowser(previous);
    ASSERT_TRUE(picked);
    task::detach(control.control()->uploadFile());
    ASSERT_TRUE(runEventsUntil([&] { return ended.count() == 1; }, 10000));

    ASSERT_EQ(server.requests().size(), 1u);
    const QByteArray body = server.requests().front().body;
    EXPECT_TRUE(body.contains("filename=\"q3 figures.txt\"")) << body.constData();
    EXPECT_TRUE(body.contains("hello"));
    EXPECT_FALSE(body.contains("private")) << "the folders the file lies in stay on the device";
    EXPECT_FALSE(body.contains(dir.path().toUtf8()));
    for (const auto &[name, value] : server.requests().front().headers)
        EXPECT_FALSE(value.contains("private")) << name.constData();
}
