/*
 * Supplies the certificate and private key for the TLS loopback server, either the pair of files
 * named in the settings or a self-signed pair kept in its own folder. configuration() chooses the
 * paths, and configureTlsIdentity then fetches the key's password from the credential store and
 * tries the existing files. Only the own pair is ever replaced: when a file is missing or does not
 * open with the password, generate() writes a new pair, which is loaded back from disk before it
 * is returned. Failures surface as OauthLoginException.
 */
#include "core/login/loopback_tls_identity.h"

#include "core/login/loopback_listener.h"
#include "core/login/desktop_oauth_login.h"
#include "core/login/login_road.h"
#include "core/login/oauth_login_exception.h"
#include "core/metadata/secret_box_key_store.h"
#include "core/session/settings_state.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <optional>

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute bit is what lets the owner enter the folder and open the files in it.
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;
// 315,360,000 seconds, which still fits a 32-bit long.
constexpr long kValiditySeconds = 10L * 365 * 24 * 60 * 60;

[[noreturn]] void failTlsIdentity(const QString &what)
{
    throw OauthLoginException(QStringLiteral("The secure redirect server's certificate cannot be made: ") + what);
}

// One deleter for all the OpenSSL types, so that whatever generate() has built so far is freed
// when failTlsIdentity throws halfway.
struct OpenSslFree {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
    void operator()(X509_EXTENSION *p) const { X509_EXTENSION_free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using X509Ptr = std::unique_ptr<X509, OpenSslFree>;
using BioPtr = std::unique_ptr<BIO, OpenSslFree>;
using BnPtr = std::unique_ptr<BIGNUM, OpenSslFree>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, OpenSslFree>;

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the local extension is still freed here; -1 appends it after the earlier ones.
void addCertificateExtension(X509 *certificate, int nid, const char *text)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, text));
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1)
        failTlsIdentity(QStringLiteral("extension %1").arg(QString::fromLatin1(OBJ_nid2sn(nid))));
}

// Runs a PEM writer, which must return 1 on success, against a memory buffer and returns what it
// wrote.
QByteArray tlsPemOf(const std::function<int(BIO *)> &write)
{
    const BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        failTlsIdentity(QStringLiteral("PEM"));
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, which is freed on return, so they are copied out.
    return QByteArray(data, static_cast<qsizetype>(size));
}

void writeTlsFileOwnerOnly(const QString &path, const QByteArray &bytes)
{
    // NewOnly refuses an existing file, so the old one goes first; the new file then cannot
    // inherit wider permissions. If the removal fails, the open below fails and reports it.
    QFile::remove(path);
    QFile file(path);
    // Made owner-only from the first byte: the key never sits readable by others, not even briefly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile) || file.write(bytes) != bytes.size()
        || !file.flush())
        failTlsIdentity(QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path)));
}

// Empty when there are no settings, the key is unset or its value is only blanks.
QString tlsSettingText(const QString &key)
{
    const auto &prefs = SettingsState::instance().prefs;
    return prefs ? prefs->value(key).toString().trimmed() : QString();
}

QByteArray tlsFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OauthLoginException(QStringLiteral("The secure redirect server cannot read %1").arg(QDir::toNativeSeparators(path)));
    return file.readAll();
}

// The identity in the two files, when it can be read with the password.
std::optional<LoopbackTls> loadTlsIdentity(const QString &certificatePath, const QString &keyPath, const QByteArray &password)
{
    // A file that cannot be opened throws here, whereas unreadable contents or a wrong password
    // give nullopt, which lets the caller make a new pair.
    LoopbackTls tls{tlsFileBytes(certificatePath), tlsFileBytes(keyPath), password};
    if (!loopback::readsTls(tls))
        return std::nullopt;
    return tls;
}

// No store, no entry and a failed read all give an empty password, the same as for an unencrypted
// key.
QCoro::Task<QByteArray> readTlsKeyPassword(std::shared_ptr<CredentialStore> store)
{
    if (!store)
        co_return QByteArray();
    const CredentialStore::ReadResult read = co_await store->read(LoopbackTlsIdentity::kPasswordAccount);
    co_return read.status == CredentialStore::Status::Found ? read.data : QByteArray();
}

// The parameters are taken by value because the coroutine outlives the call and must hold its own
// copies. `own` says whether the files may be replaced.
QCoro::Task<LoopbackTls> configureTlsIdentity(QString certificatePath, QString keyPath, bool own,
                                              std::shared_ptr<CredentialStore> store)
{
    QByteArray password = co_await readTlsKeyPassword(store);
    // One file without the other counts as missing: the own pair is then made anew as a whole.
    if (QFile::exists(certificatePath) && QFile::exists(keyPath)) {
        if (std::optional<LoopbackTls> loaded = loadTlsIdentity(certificatePath, keyPath, password))
            co_return std::move(*loaded);
        // Files named in the settings are never overwritten; whoever set them has to correct them.
        if (!own)
            throw OauthLoginException(QStringLiteral("The secure redirect server's key cannot be opened: check the key "
                                                     "file and its password in the credential store."));
        qCWarning(lcLogin) << "the secure redirect server's own key cannot be opened; a new one is made";
    } else if (!own) {
        throw OauthLoginException(QStringLiteral("The secure redirect server's certificate or key file is missing."));
    }

    // A new key gets a new password.
    QByteArray random(32, Qt::Uninitialized);
    // The generator fills whole 32-bit words: 32 bytes are eight of them.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    // Base64 turns the 32 bytes into 44 ASCII characters without a NUL, which matters because
    // generate() passes the password on as a C string.
    password = random.toBase64();
    // Stored before the key is written, so no key is encrypted with a password that was not kept.
    const bool kept = store && co_await store->write(LoopbackTlsIdentity::kPasswordAccount, password);
    if (!kept) {
        qCWarning(lcLogin) << "no credential store keeps the password of the secure redirect server's key; "
                              "the key is written unencrypted, readable by its owner only";
        password.clear();
    }
    LoopbackTlsIdentity::generate(certificatePath, keyPath, password);
    std::optional<LoopbackTls> made = loadTlsIdentity(certificatePath, keyPath, password);
    if (!made)
        failTlsIdentity(QStringLiteral("the new key cannot be read back"));
    co_return std::move(*made);
}

} // namespace

LoopbackTlsIdentity::LoopbackTlsIdentity(QString folder, std::shared_ptr<CredentialStore> store)
    : m_folder(std::move(folder)), m_store(std::move(store))
{
}

QString LoopbackTlsIdentity::certificatePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("oauth-redirect-cert.pem"));
}

QString LoopbackTlsIdentity::keyPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("oauth-redirect-key.pem"));
}

// The settings lookup and the folder checks run during the call itself, so a folder failure is
// thrown from the call, not from awaiting the task.
QCoro::Task<LoopbackTls> LoopbackTlsIdentity::configuration()
{
    // Not a coroutine on `this`: the identity may be a temporary of its caller.
    const QString adminCertificate = tlsSettingText(kCertificateSetting);
    const QString adminKey = tlsSettingText(kKeySetting);
    if (!adminCertificate.isEmpty() && !adminKey.isEmpty())
        return configureTlsIdentity(adminCertificate, adminKey, false, m_store);
    // mkpath also succeeds for an existing folder, and the permissions are set again on each call.
    if (!QDir().mkpath(m_folder) || !QFile::setPermissions(m_folder, kOwnerOnlyFolder))
        throw OauthLoginException(QStringLiteral("The secure redirect server cannot use the folder %1")
                                      .arg(QDir::toNativeSeparators(m_folder)));
    return configureTlsIdentity(certificatePath(), keyPath(), true, m_store);
}

void LoopbackTlsIdentity::generate(const QString &certificatePath, const QString &keyPath, const QByteArray &password)
{
    const PKeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        failTlsIdentity(QStringLiteral("no key"));
    const X509Ptr certificate(X509_new());
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1)
        failTlsIdentity(QStringLiteral("no certificate"));
    // Every generated certificate has the same issuer name, so the serial tells them apart; 127
    // random bits remain after the mask.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        failTlsIdentity(QStringLiteral("no random serial"));
    serial[0] &= 0x7F; // a positive serial
    const BnPtr serialNumber(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!serialNumber || !BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(certificate.get())))
        failTlsIdentity(QStringLiteral("serial"));
    // Valid from an hour ago, so a client whose clock runs slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
    if (X509_set_pubkey(certificate.get(), key.get()) != 1)
        failTlsIdentity(QStringLiteral("public key"));
    // The name belongs to the certificate: the entries change it in place and it must not be freed
    // here.
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Pontum"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    addCertificateExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addCertificateExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
    addCertificateExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    // Browsers match the host against this list rather than the CN, so it names each form of the
    // loopback address. The last entry is the prefix "IP:" followed by "::1".
    addCertificateExtension(certificate.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    // Comes after all fields and extensions, since the signature covers them. Success returns the
    // signature's length, not 1.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        failTlsIdentity(QStringLiteral("signature"));

    const QByteArray certificatePem = tlsPemOf([&](BIO *bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    const QByteArray keyPem = tlsPemOf([&](BIO *bio) {
        if (password.isEmpty())
            return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        // With no key string and no callback, OpenSSL reads the last argument as a NUL-terminated
        // passphrase.
        return PEM_write_bio_PrivateKey(bio, key.get(), EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                        const_cast<char *>(password.constData()));
    });
    writeTlsFileOwnerOnly(keyPath, keyPem);
    writeTlsFileOwnerOnly(certificatePath, certificatePem);
}

void LoopbackTlsIdentity::installDefault(const QString &dataFolder, std::shared_ptr<CredentialStore> store)
{
    if (!store)
        store = std::make_shared<KeychainCredentialStore>();
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("oauth-redirect"));
    // Nothing is read or generated until the provider is called. The temporary identity is gone
    // once configuration() returns; the task works on its own copies of the paths and the store.
    DesktopOauthLogin::installDefaultTlsProvider([folder, store]() -> QCoro::Task<LoopbackTls> {
        return LoopbackTlsIdentity(folder, store).configuration();
    });
}
