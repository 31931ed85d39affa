#pragma once

#include <QByteArray>

// Gzip streams (RFC 1952) through zlib. Both throw std::runtime_error on bad input.
namespace gzip {

[[nodiscard]] QByteArray compress(const QByteArray &data);
[[nodiscard]] QByteArray decompress(const QByteArray &data);

} // namespace gzip
