#pragma once

#include <QString>

// Escaping of outside values put into request addresses. A value never changes which resource
// is addressed or which filter runs: it is escaped for the literal it sits in, then
// percent-encoded for its place in the address.
namespace UrlEncoding {

// Percent-encodes every byte of the UTF-8 form except the unreserved characters
// (letters, digits, "-", ".", "_", "~"), so "/", "?", "&", "#", "+", "%" and quotes are data.
// Safe in a path segment and in a query value alike.
[[nodiscard]] QString encodeComponent(const QString &value);

// The body of a SOQL string literal: backslash and single quote escaped with a backslash.
[[nodiscard]] QString soqlLiteralBody(const QString &value);

// The body of an OData string literal (also used for key predicates): single quotes doubled.
[[nodiscard]] QString odataLiteralBody(const QString &value);

// A value as it stands in an OData key predicate ("Entity(<here>)"): a decimal number or a GUID
// bare, anything else as a quoted literal with its single quotes doubled; percent-encoded.
[[nodiscard]] QString odataKeyValue(const QString &value);

} // namespace UrlEncoding
