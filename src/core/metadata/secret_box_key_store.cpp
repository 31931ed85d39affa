#include "core/metadata/secret_box_key_store.h"

#include "core/metadata/secret_box.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "pontum.metadata.secrets")

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Runs a started job to its end or the timeout; false when it timed out (the job then deletes
// itself whenever it finishes).
QCoro::Task<bool> finished(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    QPointer<QKeychain::Job> guard(job);
    // Started from the event loop, so the wait below listens before a backend that answers at
    // once can emit finished().
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    const auto result = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    co_return result.has_value() && guard;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<CredentialStore::ReadResult> KeychainCredentialStore::read(QString account)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    if (!co_await finished(job, m_timeout))
        co_return ReadResult{Status::Failed, {}, QStringLiteral("the credential store did not answer in time")};
    switch (job->error()) {
    case QKeychain::NoError:
        co_return ReadResult{Status::Found, job->binaryData(), {}};
    case QKeychain::EntryNotFound:
        co_return ReadResult{Status::NotFound, {}, {}};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        co_return ReadResult{Status::Missing, {}, job->errorString()};
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        break;
    }
    co_return ReadResult{Status::Failed, {}, job->errorString()};
}

QCoro::Task<bool> KeychainCredentialStore::write(QString account, QByteArray data)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setBinaryData(data);
    if (!co_await finished(job, m_timeout))
        co_return false;
    if (job->error() != QKeychain::NoError)
        qCWarning(lcSecrets) << "the credential store did not keep the secrets key:" << job->errorString();
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<bool> KeychainCredentialStore::remove(QString account)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    if (!co_await finished(job, m_timeout))
        co_return false;
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}

SecretKeyStore::SecretKeyStore(std::shared_ptr<CredentialStore> store, QString fallbackFolder)
    : m_store(std::move(store)), m_fallbackFolder(std::move(fallbackFolder))
{
}

QString SecretKeyStore::fallbackFilePath() const
{
    return QDir(m_fallbackFolder).filePath(QStringLiteral("instance-secrets.key"));
}

QString SecretKeyStore::inStoreMarkPath() const
{
    return QDir(m_fallbackFolder).filePath(QStringLiteral("instance-secrets.key-in-credential-store"));
}

void SecretKeyStore::markKeyInStore() const
{
    // The mark holds nothing secret; without it a later silent store would make a second key.
    if (QFileInfo::exists(inStoreMarkPath()))
        return;
    QFile mark(inStoreMarkPath());
    if (!QDir().mkpath(m_fallbackFolder) || !mark.open(QIODevice::WriteOnly))
        qCWarning(lcSecrets) << "the mark of the key in the credential store could not be written:" << inStoreMarkPath();
}

QCoro::Task<QByteArray> SecretKeyStore::loadOrCreateKey()
{
    const CredentialStore::ReadResult found = co_await m_store->read(account());
    if (found.status == CredentialStore::Status::Found) {
        if (found.data.size() != SecretBox::kKeySize)
            throw SecretError("the secrets key in the credential store is damaged");
        m_source = Source::CredentialStore;
        markKeyInStore();
        co_return found.data;
    }
    if (found.status == CredentialStore::Status::NotFound) {
        const bool fromFile = QFileInfo::exists(fallbackFilePath());
        // The store held the key once and has lost it: a new key would silently turn every
        // stored secret into one that never opens again.
        if (!fromFile && QFileInfo::exists(inStoreMarkPath()))
            throw SecretError("key missing: the credential store no longer holds the key that protects the stored "
                              "instance secrets");
        const QByteArray key = fromFile ? readOrCreateFallbackFile() : SecretBox::generateKey();
        if (co_await m_store->write(account(), key)) {
            m_source = Source::CredentialStore;
            markKeyInStore();
            if (fromFile && !QFile::remove(fallbackFilePath()))
                qCWarning(lcSecrets) << "the old secrets key file could not be removed:" << fallbackFilePath();
            co_return key;
        }
        if (!fromFile) {
            // Nothing was protected with the generated key yet: the file gets a key of its own.
            qCWarning(lcSecrets) << "the credential store refused the secrets key";
        }
    } else {
        qCWarning(lcSecrets).noquote() << "no credential store answered (" + found.error + ")";
        if (found.status == CredentialStore::Status::Failed && QFileInfo::exists(inStoreMarkPath())
            && !QFileInfo::exists(fallbackFilePath()))
            throw SecretError("the credential store that holds the secrets key did not answer");
    }
    qCWarning(lcSecrets).noquote() << "the instance secrets key is kept in" << fallbackFilePath()
                                   << "readable by its owner only";
    m_source = Source::FallbackFile;
    co_return readOrCreateFallbackFile();
}

QByteArray SecretKeyStore::readOrCreateFallbackFile()
{
    const QString path = fallbackFilePath();
    QFile file(path);
    if (file.exists()) {
        if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
            qCWarning(lcSecrets) << "the secrets key file was readable by others; its permissions are narrowed";
            file.setPermissions(kOwnerOnly);
        }
        if (!file.open(QIODevice::ReadOnly))
            throw SecretError("the secrets key file cannot be read");
        const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
        if (key.size() != SecretBox::kKeySize)
            throw SecretError("the secrets key file is damaged");
        return key;
    }
    if (!QDir().mkpath(m_fallbackFolder))
        throw SecretError("the folder of the secrets key file cannot be made");
    const QByteArray key = SecretBox::generateKey();
    // Written to a new file that is owner-only from its creation, then renamed: the key is never
    // readable by others, not even briefly, and a crash never leaves half a key under the real name.
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw SecretError("the secrets key file cannot be written");
    if (out.write(key.toBase64()) < 0 || !out.flush())
        throw SecretError("the secrets key file cannot be written");
    out.close();
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw SecretError("the secrets key file cannot be written");
    }
    return key;
}
