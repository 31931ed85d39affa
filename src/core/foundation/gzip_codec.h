#pragma once

#include <QByteArray>

// Gzip streams (RFC 1952) through zlib. Both throw std::runtime_error on bad input.
namespace gzip {

[[nodiscard]] QByteArray compress(const QByteArray &data);
// Unpacking stops with an error past maxOutput bytes: a few kilobytes of gzip can otherwise
// unpack to gigabytes and take all memory.
constexpr qsizetype kDefaultMaxOutput = qsizetype(256) * 1024 * 1024;
[[nodiscard]] QByteArray decompress(const QByteArray &data, qsizetype maxOutput = kDefaultMaxOutput);

} // namespace gzip
