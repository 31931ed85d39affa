#pragma once

#include <QByteArray>

// Gzip streams (RFC 1952) through zlib. Both throw std::runtime_error on bad input.
namespace gzip {

[[nodiscard]] QByteArray compress(const QByteArray &data);
// Unpacking stops with an error past maxOutput bytes: a few kilobytes of gzip can otherwise
// unpack to gigabytes and take all memory. Each use names the cap that fits what it unpacks (a
// configuration file is far smaller than the initial database), so there is no default.
[[nodiscard]] QByteArray decompress(const QByteArray &data, qsizetype maxOutput);

} // namespace gzip
