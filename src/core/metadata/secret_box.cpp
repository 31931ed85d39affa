#include "core/metadata/secret_box.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw SecretError("the cryptography library could not start");
}

} // namespace

SecretBox::SecretBox(QByteArray key) : m_key(std::move(key))
{
    static_assert(kKeySize == crypto_secretbox_KEYBYTES);
    ensureSodium();
    if (m_key.size() != kKeySize)
        throw SecretError("the secrets key has the wrong size");
}

QByteArray SecretBox::generateKey()
{
    ensureSodium();
    QByteArray key(kKeySize, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

bool SecretBox::isProtected(const QString &stored) { return stored.startsWith(prefix()); }

bool SecretBox::opens(const QString &stored) const
{
    if (!isProtected(stored))
        return false;
    try {
        (void)reveal(stored);
        return true;
    } catch (const SecretError &) {
        return false;
    }
}

QString SecretBox::protect(const QString &clear) const
{
    if (opens(clear))
        return clear;
    const QByteArray message = clear.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(m_key.constData()));
    return prefix() + QString::fromLatin1(out.toBase64());
}

QString SecretBox::reveal(const QString &stored) const
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || decoded.decoded.size() < overhead)
        throw SecretError("a stored secret is damaged");
    const QByteArray &box = decoded.decoded;
    QByteArray message(box.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.constData()))
        != 0)
        throw SecretError("a stored secret does not open with this key: it was protected with another key");
    return QString::fromUtf8(message);
}
