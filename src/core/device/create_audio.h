#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QSettings;

// A developer utility: sends a fixed sample text to the speech-synthesis service (its
// text:synthesize method) and stores the audio it answers, as the text the service returns it
// in, in a file. The access token is read from a file only its owner may read, never from the
// settings themselves, and never logged; the service must be reached over https (loopback
// addresses excepted, for tests and local stand-ins).
class CreateAudio {
public:
    struct Settings {
        QString baseAddress; // scheme and host of the service
        QString tokenFile;   // holds the bearer token, one line
        QString outputFile;  // receives the audio text
    };
    // What happened: the caller shows it; nothing here throws.
    struct Outcome {
        bool written = false;
        QString message;
    };

    // The three settings under their keys, with the service's public address as the default.
    [[nodiscard]] static Settings settingsFrom(const QSettings &prefs);
    static inline const char *const kBaseAddressKey = "speechServiceAddress";
    static inline const char *const kTokenFileKey = "speechTokenFile";
    static inline const char *const kOutputFileKey = "speechOutputFile";

    [[nodiscard]] static QCoro::Task<Outcome> createFile(Settings settings);

    // The request body: audioConfig, input, voice, in this order.
    [[nodiscard]] static QByteArray requestBody();
};
