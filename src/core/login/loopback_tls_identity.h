#pragma once

#include "core/login/loopback_listener.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class CredentialStore;

// The certificate and private key of the secure (https) OAuth redirect server. No key ships with
// the app: an administrator names their own certificate and key files in the settings, or each
// installation makes its own self-signed one (EC P-256, for "localhost", 127.0.0.1 and ::1) on first
// use, in a folder and files only their owner may read. The key is written encrypted; its password
// lives in the credential store, never in the settings or next to the key. Where no credential
// store keeps it, the key is written unencrypted, still readable by its owner only (a warning is
// logged).
class LoopbackTlsIdentity {
public:
    static inline const QString kCertificateSetting = QStringLiteral("OAuthRedirectCertificateFile");
    static inline const QString kKeySetting = QStringLiteral("OAuthRedirectKeyFile");
    // The credential-store account of the key's password (also for an administrator's key).
    static inline const QString kPasswordAccount = QStringLiteral("oauth-redirect-key-password");

    // folder: where a made certificate and key are kept (made owner-only when missing).
    LoopbackTlsIdentity(QString folder, std::shared_ptr<CredentialStore> store);

    // The server's certificate and key: the administrator's files when the settings name them,
    // else the installation's own, made now when missing (or when they cannot be read). Throws
    // OauthLoginException naming what failed.
    [[nodiscard]] QCoro::Task<LoopbackTls> configuration();

    [[nodiscard]] QString certificatePath() const;
    [[nodiscard]] QString keyPath() const;

    // Makes a self-signed certificate and key and writes both PEM files owner-only; an empty
    // password writes the key unencrypted. Throws OauthLoginException.
    static void generate(const QString &certificatePath, const QString &keyPath, const QByteArray &password);

    // Installs a provider that uses this kind of identity in the folder for every desktop login page.
    static void installDefault(const QString &dataFolder, std::shared_ptr<CredentialStore> store = {});

private:
    QString m_folder;
    std::shared_ptr<CredentialStore> m_store;
};
