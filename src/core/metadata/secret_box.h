#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A stored secret could not be protected or opened: no key is loaded, or the key is not the
// one the value was protected with. The stored value is left as it was.
struct SecretError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Authenticated encryption of short secrets (libsodium secretbox: XSalsa20-Poly1305) behind a
// versioned prefix: "pontum-secret:v1:" + Base64(nonce || box). A value without the prefix is
// a clear value written before protection existed.
class SecretBox {
public:
    static constexpr int kKeySize = 32;

    // Throws SecretError unless the key has kKeySize bytes.
    explicit SecretBox(QByteArray key);

    [[nodiscard]] static QByteArray generateKey();
    [[nodiscard]] static bool isProtected(const QString &stored);
    [[nodiscard]] static QString prefix() { return QStringLiteral("pontum-secret:v1:"); }

    // A value that opens with this key is returned unchanged, so a value is never protected
    // twice; anything else is protected, also a clear value that merely starts with the prefix.
    [[nodiscard]] QString protect(const QString &clear) const;
    // True when the value is protected and opens with this key.
    [[nodiscard]] bool opens(const QString &stored) const;
    // A clear (legacy) value is returned unchanged. Throws SecretError when the value does not
    // open with this key or is damaged.
    [[nodiscard]] QString reveal(const QString &stored) const;

private:
    QByteArray m_key;
};
