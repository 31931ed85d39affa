// The gzip codec: what it packs unpacks to the same bytes, and unpacking never answers more than
// the cap it was given, nor refuses a stream whose content fits under the cap.
#include "fuzz_support.h"

#include "core/foundation/gzip_codec.h"

#include <stdexcept>

namespace {

// Large enough for any stream the fuzzer can grow, small enough to keep runs fast.
constexpr qsizetype kProbeCap = qsizetype(8) * 1024 * 1024;

std::optional<QByteArray> unpacked(const QByteArray &stream, qsizetype cap)
{
    try {
        QByteArray out = gzip::decompress(stream, cap);
        FUZZ_CHECK(out.size() <= cap, QStringLiteral("%1 bytes under a cap of %2").arg(out.size()).arg(cap));
        return out;
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const qsizetype cap = input.u16();
    const QByteArray bytes = input.rest();

    if (mode % 2 == 0) {
        // Round trip of any bytes, also under a cap that is exactly their size.
        const QByteArray packed = gzip::compress(bytes);
        const std::optional<QByteArray> back = unpacked(packed, bytes.size());
        FUZZ_CHECK(back && *back == bytes);
        if (!bytes.isEmpty())
            FUZZ_CHECK(!unpacked(packed, bytes.size() - 1), QStringLiteral("%1 bytes passed a smaller cap").arg(bytes.size()));
        return 0;
    }

    // Any stream: a cap never changes what is unpacked, only whether it is.
    const std::optional<QByteArray> whole = unpacked(bytes, kProbeCap);
    const std::optional<QByteArray> capped = unpacked(bytes, cap);
    if (!whole) {
        FUZZ_CHECK(!capped, QStringLiteral("a stream refused without a cap was unpacked under one"));
        return 0;
    }
    if (whole->size() <= cap)
        FUZZ_CHECK(capped && *capped == *whole, QStringLiteral("%1 bytes, cap %2").arg(whole->size()).arg(cap));
    else
        FUZZ_CHECK(!capped, QStringLiteral("%1 bytes passed a cap of %2").arg(whole->size()).arg(cap));
    // What was unpacked packs and unpacks to itself.
    FUZZ_CHECK(unpacked(gzip::compress(*whole), kProbeCap) == whole);
    return 0;
}
