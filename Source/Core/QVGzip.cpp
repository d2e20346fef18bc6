#include "Core/QVGzip.h"

#include "Core/QVError.h"
#include "Core/QVOwned.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quilvane {

namespace {

constexpr int kWriteGzip = MAX_WBITS + 16;
constexpr int kReadGzipOrZlib = MAX_WBITS + 32;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kLargestStream = std::numeric_limits<uInt>::max();

z_stream StreamOver(ByteView input)
{
    if (input.size() > kLargestStream)
        throw std::bad_alloc();
    z_stream stream{};
    stream.next_in = AsUnsigned(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    return stream;
}

/// Calls deflate or inflate until it has no more to give, and answers its last code.
int Drain(z_stream& stream, int (*step)(z_streamp, int), int flush, Bytes& output)
{
    char window[16 * 1024];
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = AsUnsigned(window);
        stream.avail_out = sizeof window;
        code = step(&stream, flush);
        output.insert(output.end(), window, std::end(window) - stream.avail_out);
        if (output.size() > kLargestStream)
            throw std::bad_alloc();
    }
    return code;
}

bool GzipMemberFollows(const z_stream& stream)
{
    return stream.avail_in >= 2 && stream.next_in[0] == 0x1F && stream.next_in[1] == 0x8B;
}

/// A gzip stream ends with its expanded size. That is believed only as far as ordinary data compresses.
std::size_t LikelyExpandedSize(ByteView data)
{
    std::uint32_t stated = 0;
    if (data.size() >= sizeof stated)
        std::memcpy(&stated, data.last(sizeof stated).data(), sizeof stated);
    return std::min<std::size_t>(stated, 16 * data.size());
}

} // namespace

Bytes CompressContainerStream(ByteView data)
{
    auto stream = StreamOver(data);
    int code = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kWriteGzip, kMemoryLevel, Z_DEFAULT_STRATEGY);
    const Owned<z_stream, deflateEnd> state(&stream);

    Bytes compressed;
    if (code == Z_OK) {
        compressed.reserve(deflateBound(&stream, data.size()));
        code = Drain(stream, deflate, Z_FINISH, compressed);
    }
    if (code == Z_STREAM_END)
        return compressed;
    RecordError(code);
    return {};
}

Bytes UncompressContainerStream(ByteView data)
{
    if (data.empty())
        return {};
    auto stream = StreamOver(data);
    int code = inflateInit2(&stream, kReadGzipOrZlib);
    const Owned<z_stream, inflateEnd> state(&stream);

    Bytes expanded;
    expanded.reserve(LikelyExpandedSize(data));
    while (code == Z_OK) {
        code = Drain(stream, inflate, Z_NO_FLUSH, expanded);
        if (code == Z_STREAM_END && GzipMemberFollows(stream))
            code = inflateReset(&stream);
    }
    if (code != Z_STREAM_END)
        RecordError(code);
    if (code != Z_STREAM_END && code != Z_BUF_ERROR)
        return {};
    return expanded;
}

} // namespace quilvane
