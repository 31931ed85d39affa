#pragma once

#include <QString>

#include <functional>
#include <optional>

// Text an address was written from by the instance's configuration: a record or column of it (a
// tile's or a data provider's address, a field's list path, an entity's search address, a stored
// search, a configured tab's or line's path, the session's entity address), or what the user typed
// as configuration (a business test's resource path). net::RequestAddress::ofStoredAddress takes
// nothing else, so a text a server wrote cannot become a credentialed address through it: that
// text has its own door, the rule (RequestAddress::ofServerLink). Its makers name where the text
// came from, and `grep -rn "ConfiguredAddress::" src` lists every road that makes one.
//
// It lies this low so that the records holding such texts can hold one. It checks nothing of the
// text: that it is plain and on one of the instance's hosts is checked where it is made into an
// address to send to.
class ConfiguredAddress {
public:
    // A text the instance's configuration stores (read from its records, or written by net from
    // them).
    [[nodiscard]] static ConfiguredAddress fromConfiguration(QString text) { return ConfiguredAddress(std::move(text)); }
    // A text the user typed as configuration (a business test's resource path).
    [[nodiscard]] static ConfiguredAddress typedByUser(QString text) { return ConfiguredAddress(std::move(text)); }

    // The same address with one query item added: the name and value are encoded as one item each
    // (a "$" of the name is kept: OData's "$top"), after any query the address holds.
    [[nodiscard]] ConfiguredAddress withQueryItem(const QString &name, const QString &value) const;

    // The address with what a writer of the configuration's own roads adds to it (a search's
    // conditions and page, a list's paging): the writer is given this text and answers the whole
    // address. Absent when the answer leaves this address's origin or path: a writer adds to the
    // address, it never moves it (a condition's value that holds "//other.host/..." stays in the
    // query).
    using Writer = std::function<QString(const QString &configured)>;
    [[nodiscard]] std::optional<ConfiguredAddress> extendedBy(const Writer &writer) const;

    // The text, for the one maker that checks it (RequestAddress::ofStoredAddress), display and
    // cache keys.
    [[nodiscard]] const QString &text() const { return m_text; }

    friend bool operator==(const ConfiguredAddress &, const ConfiguredAddress &) = default;

private:
    explicit ConfiguredAddress(QString text) : m_text(std::move(text)) {}
    QString m_text;
};
