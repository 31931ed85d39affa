#pragma once

#include <QString>
#include <QUrl>

#include <utility>

namespace net {
class RequestAddress;
}

// An address that one of net's makers checked (net::RequestAddress), held where net cannot be
// named: a document keeps its record's own address and a tab's address in one, so the roads
// that read, save or delete it take the address the rule made instead of making one again from
// text. Only net::RequestAddress makes one and opens it again (RequestAddress::held,
// RequestAddress::ofHeld): both need a Key, which only that class can make. Everyone else reads
// its text, for display and cache keys.
class CheckedAddress {
public:
    // The passkey of the maker and the opener: its one constructor is private to
    // net::RequestAddress.
    class Key {
        friend class net::RequestAddress;
        Key() {}
    };

    CheckedAddress(Key, QUrl url, bool reachedByClimbing) : m_url(std::move(url)), m_reachedByClimbing(reachedByClimbing) {}

    [[nodiscard]] const QUrl &url(Key) const { return m_url; }
    [[nodiscard]] bool reachedByClimbing(Key) const { return m_reachedByClimbing; }
    [[nodiscard]] QString text() const { return m_url.toString(QUrl::FullyEncoded); }

    friend bool operator==(const CheckedAddress &a, const CheckedAddress &b)
    {
        return a.m_url == b.m_url && a.m_reachedByClimbing == b.m_reachedByClimbing;
    }

private:
    QUrl m_url;
    // Made from a server's link whose text reaches the record by climbing ("x/../Orders(5)"):
    // followed for a read, never taken for a write.
    bool m_reachedByClimbing = false;
};
