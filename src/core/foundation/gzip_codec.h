#pragma once

#include <QByteArray>

#include <optional>
#include <stdexcept>

// Gzip streams (RFC 1952) through zlib. Both throw std::runtime_error on bad input.
namespace gzip {

// Thrown by decompress when the unpacked bytes pass the cap it was given.
class TooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] QByteArray compress(const QByteArray &data);
// Unpacking stops with an error past maxOutput bytes: a few kilobytes of gzip can otherwise
// unpack to gigabytes and take all memory. Each use names the cap that fits what it unpacks (a
// configuration file is far smaller than the initial database), so there is no default.
[[nodiscard]] QByteArray decompress(const QByteArray &data, qsizetype maxOutput);

// The text form of configuration files: Base64 (standard alphabet) of a gzip stream. The text is
// trimmed; blanks and line breaks inside it are skipped (a common way of wrapping Base64); nothing else may be
// there; the unpacked bytes are capped at maxOutput. Answers them, or why there are none.
enum class TextProblem { empty, notBase64, damaged, tooLarge };
struct UnpackedText {
    QByteArray bytes;
    std::optional<TextProblem> problem;
};
[[nodiscard]] UnpackedText unpackBase64Text(const QByteArray &text, qsizetype maxOutput);
[[nodiscard]] QByteArray packBase64Text(const QByteArray &bytes);

} // namespace gzip
