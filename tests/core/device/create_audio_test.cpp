// The speech-synthesis sample against a loopback stand-in of the service.
#include "core/device/create_audio.h"
#include "core/foundation/value.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class CreateAudioTest : public testing::Test {
protected:
    void SetUp() override
    {
        QFile token(dir.filePath("token"));
        ASSERT_TRUE(token.open(QIODevice::WriteOnly));
        // The line break at the end must not reach the request: the test below expects the header
        // to end with the token itself.
        token.write("ya29.test-token_ABC\n");
        token.close();
        // The token file must be readable by its owner alone, or createFile refuses it before
        // sending anything.
        token.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The order is base address, token file, output file. The server's own address is accepted
        // here, although a plain http address of another host is refused below.
        settings = {server.url().toString(), dir.filePath("token"), dir.filePath("audio.txt")};
    }
    QByteArray output() const
    {
        QFile file(settings.outputFile);
        // The marker tells a file that was never written from one that was written empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    TempDir dir;
    FakeHttpServer server;
    CreateAudio::Settings settings;
};

TEST_F(CreateAudioTest, SendsTheSampleWithTheBearerTokenAndWritesTheAnswerAsText)
{
    // The replies are handed out in order, one per request, so the two runs get different audio
    // and the second write can be told from the first.
    server.routeSequence("POST", "/v1/text:synthesize",
                         {FakeResponse::json(R"({"audioContent":"SUQzBAAA"})"),
                          FakeResponse::json(R"({"audioContent":"U0VDT05E"})")});
    CreateAudio::Outcome outcome = awaitTask(CreateAudio::createFile(settings));
    EXPECT_TRUE(outcome.written) << outcome.message.toStdString();
    EXPECT_EQ(output(), "SUQzBAAA") << "written as received, not decoded";
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest &request = server.requests().front();
    EXPECT_EQ(request.header("Authorization"), "Bearer ya29.test-token_ABC");
    const std::optional<Value> body = value::parse(request.body);
    ASSERT_TRUE(body);
    // Comparing the whole list fixes the members' order and also rules out extra ones.
    std::vector<std::string> members;
    for (const auto &[key, v] : body->items())
        members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"audioConfig", "input", "voice"}));
    EXPECT_EQ((*body)["voice"]["name"], "en-IN-Wavenet-B");
    // The pause markup must arrive with its quotes intact after the JSON escaping is undone.
    EXPECT_NE((*body)["input"]["ssml"].get<std::string>().find("<break time=\"2s\"/>"), std::string::npos);

    outcome = awaitTask(CreateAudio::createFile(settings));
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(output(), "U0VDT05E") << "a second run replaces the first";
}

TEST_F(CreateAudioTest, FailuresWriteNothingAndSayWhy)
{
    struct Case {
        const char *name;
        FakeResponse reply;
        QString message;
    };
    // The replies fail at different stages: the status, the JSON parsing, the type of
    // audioContent, and a text that is there but empty. An error status is reported by its number,
    // not by the body.
    const Case cases[] = {
        {"an empty audio text", FakeResponse::json(R"({"audioContent":""})"), "File content is null"},
        {"a refusal", FakeResponse::json(R"({"error":{}})", 403), "response.statusCode 403"},
        {"no JSON", FakeResponse::json("audio follows", 200), "The speech service answered no JSON."},
        {"audio that is no text", FakeResponse::json(R"({"audioContent":12})"),
         "The speech service's audioContent is not a text."},
    };
    for (const Case &c : cases) {
        // Removes the reply of the case before, so that each case is answered by its own.
        server.clearRoutes();
        server.route("POST", "/v1/text:synthesize", c.reply);
        const CreateAudio::Outcome outcome = awaitTask(CreateAudio::createFile(settings));
        EXPECT_FALSE(outcome.written) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        // The cases share one output path, so a file left by an earlier case would show up here as
        // well.
        EXPECT_EQ(output(), "<none>") << c.name;
    }
}

TEST_F(CreateAudioTest, AnUnsafeAddressOrTokenFileSendsNothing)
{
    // The route would answer with usable audio, so a check that let a call through would show up
    // as a recorded request.
    server.route("POST", "/v1/text:synthesize", FakeResponse::json(R"({"audioContent":"x"})"));
    CreateAudio::Settings plainHttp = settings;
    plainHttp.baseAddress = "http://speech.example.com";
    EXPECT_EQ(awaitTask(CreateAudio::createFile(plainHttp)).message,
              "The speech service address (setting \"speechServiceAddress\") must be an https address.");

    // The wider permission stays on the file for the rest of the test; the two noToken cases below
    // name other paths.
    QFile::setPermissions(settings.tokenFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(awaitTask(CreateAudio::createFile(settings)).message,
              "The access token file may be read by other users: allow its owner only.");

    CreateAudio::Settings noToken = settings;
    noToken.tokenFile = dir.filePath("absent");
    EXPECT_EQ(awaitTask(CreateAudio::createFile(noToken)).message,
              "The access token file " + noToken.tokenFile + " (setting \"speechTokenFile\") does not exist.");
    // An unset path gets a message of its own, different from the one for a path that does not
    // exist.
    noToken.tokenFile.clear();
    EXPECT_EQ(awaitTask(CreateAudio::createFile(noToken)).message,
              "No access token file is set: name it in the setting \"speechTokenFile\".");
    // Each message names the setting to put right.
    CreateAudio::Settings noOutput = settings;
    // These settings still name the token file that others may read, yet the output message is
    // expected: the output file is checked before the token file's permissions.
    noOutput.outputFile.clear();
    EXPECT_EQ(awaitTask(CreateAudio::createFile(noOutput)).message,
              "No output file is set: name the file to write in the setting \"speechOutputFile\".");
    // Counts over the five calls above: each must be refused before a request goes out.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
