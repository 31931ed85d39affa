#include "core/device/create_audio.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_client.h"
#include "core/connectors/rest_response.h"
#include "core/foundation/loopback_host.h"
#include "core/foundation/value.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCreateAudio, "pontum.device.audio")

namespace {

// A few short paragraphs with pauses of two seconds between some of them.
const char *const kSampleText =
    "<speak>"
    "<p>Welcome to Pontum. Every screen you see is described by records kept on this device.</p>"
    "<break time=\"2s\"/>"
    "<p>Search for a document, open it, change what needs changing and save it.</p>"
    "<p>Your changes go to the business system you are signed in to.</p>"
    "<break time=\"2s\"/>"
    "<p>When you are offline, local documents stay with you until you are back.</p>"
    "</speak>";

bool speechHostIsLoopback(const QUrl &url)
{
    return foundation::isLoopbackHost(url.host());
}

// The token's file must be a file only its owner can read or write: a token readable by others is
// a token shared with them.
std::optional<QString> readToken(const QString &path, QString &why)
{
    const QFileInfo info(path);
    if (path.isEmpty()) {
        why = QStringLiteral("No access token file is set: name it in the setting \"%1\".").arg(QLatin1String(CreateAudio::kTokenFileKey));
        return std::nullopt;
    }
    if (!info.isFile()) {
        why = QStringLiteral("The access token file %1 (setting \"%2\") does not exist.")
                  .arg(path, QLatin1String(CreateAudio::kTokenFileKey));
        return std::nullopt;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    if (info.permissions() & others) {
        why = QStringLiteral("The access token file may be read by other users: allow its owner only.");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("The access token file cannot be read.");
        return std::nullopt;
    }
    const QString token = QString::fromUtf8(file.readLine()).trimmed();
    if (token.isEmpty()) {
        why = QStringLiteral("The access token file is empty.");
        return std::nullopt;
    }
    return token;
}

} // namespace

CreateAudio::Settings CreateAudio::settingsFrom(const QSettings &prefs)
{
    return {prefs.value(QLatin1String(kBaseAddressKey), QStringLiteral("https://texttospeech.googleapis.com")).toString(),
            prefs.value(QLatin1String(kTokenFileKey)).toString(), prefs.value(QLatin1String(kOutputFileKey)).toString()};
}

QByteArray CreateAudio::requestBody()
{
    Value body = Value::object();
    body["audioConfig"] = Value{{"audioEncoding", "MP3"}};
    body["input"] = Value{{"ssml", kSampleText}};
    body["voice"] = Value{{"languageCode", "en"}, {"name", "en-IN-Wavenet-B"}};
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<CreateAudio::Outcome> CreateAudio::createFile(Settings settings)
{
    Outcome outcome;
    const QUrl base(settings.baseAddress.trimmed());
    if (!base.isValid() || base.host().isEmpty() || (base.scheme() != QLatin1String("https") && !speechHostIsLoopback(base))) {
        outcome.message = QStringLiteral("The speech service address (setting \"%1\") must be an https address.")
                              .arg(QLatin1String(kBaseAddressKey));
        qCWarning(lcCreateAudio).noquote() << outcome.message;
        co_return outcome;
    }
    if (settings.outputFile.isEmpty()) {
        outcome.message = QStringLiteral("No output file is set: name the file to write in the setting \"%1\".")
                              .arg(QLatin1String(kOutputFileKey));
        qCWarning(lcCreateAudio).noquote() << outcome.message;
        co_return outcome;
    }
    QString why;
    const std::optional<QString> token = readToken(settings.tokenFile, why);
    if (!token) {
        outcome.message = why;
        qCWarning(lcCreateAudio).noquote() << why;
        co_return outcome;
    }

    RestRequest request;
    request.method = "POST";
    QString root = base.toString();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    request.url = QUrl(root + QStringLiteral("v1/text:synthesize"));
    request.body = requestBody();
    request.setHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    request.credentialOrigins = {base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString()};
    try {
        auto send = RestClient::shared().send(std::move(request));
        const RawReply reply = co_await std::move(send);
        if (reply.statusCode != 200) {
            outcome.message = QStringLiteral("response.statusCode ") + QString::number(reply.statusCode);
        } else {
            const std::optional<Value> body = value::parse(reply.body);
            const Value *audio = body && body->is_object() ? value::find(*body, "audioContent") : nullptr;
            if (!body)
                outcome.message = QStringLiteral("The speech service answered no JSON.");
            else if (audio && !audio->is_string())
                outcome.message = QStringLiteral("The speech service's audioContent is not a text.");
            else if (!audio || audio->get<std::string>().empty())
                outcome.message = QStringLiteral("File content is null");
            else {
                // Written whole or not at all: a failed write leaves the earlier file as it was.
                QSaveFile file(settings.outputFile);
                const QByteArray content = QByteArray::fromStdString(audio->get<std::string>());
                if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit()) {
                    outcome.written = true;
                    outcome.message = QStringLiteral("The audio is written to ") + settings.outputFile;
                } else {
                    outcome.message = QStringLiteral("The audio file cannot be written: ") + file.errorString();
                }
            }
        }
    } catch (const std::exception &e) {
        outcome.message = QString::fromUtf8(e.what());
    }
    if (!outcome.written)
        qCWarning(lcCreateAudio).noquote() << "Create audio:" << outcome.message;
    co_return outcome;
}
