/*
 * Packs and unpacks gzip data in memory, with a Base64 text form on top. compress and decompress
 * hand zlib the whole input once, then loop over stepIntoNextChunk, growing the result by up to 64
 * KiB a step until the stream ends. They throw on failure; unpackBase64Text turns those exceptions
 * into a TextProblem, while packBase64Text lets them through.
 */
#include "core/foundation/gzip_codec.h"

#include <zlib.h>

#include <stdexcept>

namespace {
constexpr int kGzipWindow = 15 + 16; // 15-bit window with a gzip header
constexpr qsizetype kChunk = 64 * 1024;

void setGzipInput(z_stream &zs, const QByteArray &data)
{
    // zlib reads its input through a non-const pointer but never writes it.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
}

// Runs one deflate or inflate step into a fresh chunk at the end of out, which keeps only the bytes
// the step wrote; answers zlib's code.
int stepIntoNextChunk(z_stream &zs, QByteArray &out, int (*step)(z_streamp, int), int flush)
{
    const qsizetype used = out.size();
    out.resize(used + kChunk);
    zs.next_out = reinterpret_cast<Bytef *>(out.data() + used);
    zs.avail_out = static_cast<uInt>(kChunk);
    const int rc = step(&zs, flush);
    // With 65536 bytes used before and 1000 written now, avail_out is 64536 and out shrinks to
    // 66536.
    out.resize(used + kChunk - zs.avail_out);
    return rc;
}
} // namespace

namespace gzip {

QByteArray compress(const QByteArray &data)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start compression");
    setGzipInput(zs, data);
    QByteArray out;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        rc = stepIntoNextChunk(zs, out, deflate, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&zs);
            throw std::runtime_error("gzip: compression failed");
        }
    }
    deflateEnd(&zs);
    return out;
}

QByteArray decompress(const QByteArray &data, qsizetype maxOutput)
{
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK)
        throw std::runtime_error("gzip: cannot start decompression");
    setGzipInput(zs, data);
    QByteArray out;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        rc = stepIntoNextChunk(zs, out, inflate, Z_NO_FLUSH);
        // Tested before the end of the stream is, so the last chunk counts too; out passes the cap
        // by at most one chunk before this stops it.
        if (out.size() > maxOutput) {
            inflateEnd(&zs);
            throw TooLarge("gzip: the unpacked data is larger than allowed");
        }
        if (rc == Z_STREAM_END)
            break;
        // Input used up with output room left means the stream was cut short. With the chunk full,
        // zlib may still hold output, so the loop goes on.
        if (rc != Z_OK || (zs.avail_in == 0 && zs.avail_out != 0)) {
            inflateEnd(&zs);
            throw std::runtime_error("gzip: the data is not a complete gzip stream");
        }
    }
    inflateEnd(&zs);
    return out;
}

UnpackedText unpackBase64Text(const QByteArray &text, qsizetype maxOutput)
{
    QByteArray base64 = text.trimmed();
    base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    if (base64.isEmpty())
        return {{}, TextProblem::empty};
    // Aborting on errors makes a foreign character fail instead of being skipped, which is why
    // blanks are removed first.
    const auto compressed = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!compressed)
        return {{}, TextProblem::notBase64};
    try {
        return {decompress(*compressed, maxOutput), std::nullopt};
    } catch (const TooLarge &) {
        // TooLarge is itself a runtime_error, so its handler has to come before the general one,
        // or the size problem would be reported as damaged.
        return {{}, TextProblem::tooLarge};
    } catch (const std::runtime_error &) {
        return {{}, TextProblem::damaged};
    }
}

QByteArray packBase64Text(const QByteArray &bytes)
{
    return compress(bytes).toBase64();
}

} // namespace gzip
