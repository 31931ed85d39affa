#pragma once

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

// The platform's credential store (Secret Service, Keychain, Credential Manager), reduced to
// what the secrets key needs. Tests put a fake in its place.
class CredentialStore {
public:
    // Failed: the store did not answer (locked, timed out, refused). Missing: the machine has
    // no credential store at all.
    enum class Status { Found, NotFound, Failed, Missing };
    struct ReadResult {
        Status status = Status::Failed;
        QByteArray data;
        QString error; // why the store did not answer; never holds the data
    };

    virtual ~CredentialStore() = default;
    [[nodiscard]] virtual QCoro::Task<ReadResult> read(QString account) = 0;
    // True when the store kept the data.
    [[nodiscard]] virtual QCoro::Task<bool> write(QString account, QByteArray data) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> remove(QString account) = 0;
};

// The credential store of the platform through QtKeychain. A store that does not answer within
// the timeout counts as failed (a headless machine may have none, or one that waits for an
// unlock prompt nobody sees).
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Pontum"),
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    [[nodiscard]] QCoro::Task<ReadResult> read(QString account) override;
    [[nodiscard]] QCoro::Task<bool> write(QString account, QByteArray data) override;
    [[nodiscard]] QCoro::Task<bool> remove(QString account) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

// Finds or makes the key that protects instance secrets. The key lives in the credential
// store; when no credential store answers, in a file readable by its owner only inside the
// app's data folder (a warning is logged). A key found in that file moves into the credential
// store as soon as one answers. Once the credential store holds the key, a mark in the data
// folder says so: a store that then does not answer (locked, no prompt seen) fails the load
// rather than making a second key that the values protected with the first would not open with;
// a store that answers but no longer holds the key fails it too ("key missing"); a machine that
// no longer has any credential store gets a key file as before.
class SecretKeyStore {
public:
    enum class Source { CredentialStore, FallbackFile };

    SecretKeyStore(std::shared_ptr<CredentialStore> store, QString fallbackFolder);

    // The key (SecretBox::kKeySize bytes). Throws SecretError when a stored key is damaged:
    // it is never replaced, since values protected with it would be lost.
    // The store object must outlive the task.
    [[nodiscard]] QCoro::Task<QByteArray> loadOrCreateKey();

    [[nodiscard]] Source source() const { return m_source; }
    [[nodiscard]] QString fallbackFilePath() const;
    [[nodiscard]] static QString account() { return QStringLiteral("instance-secrets-key"); }

private:
    [[nodiscard]] QByteArray readOrCreateFallbackFile();
    [[nodiscard]] QString inStoreMarkPath() const;
    void markKeyInStore() const;

    std::shared_ptr<CredentialStore> m_store;
    QString m_fallbackFolder;
    Source m_source = Source::CredentialStore;
};
