#include "disk/container/inflate_grain.h"

#include <zlib.h>

namespace container {

std::ptrdiff_t inflate_grain(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                             std::size_t out_size, deflate_wrapping wrapping) {
    z_stream stream{};
    if (inflateInit2(&stream, wrapping == deflate_wrapping::raw ? -15 : 15) != Z_OK) return -1;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(in_size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(out_size);
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = out_size - stream.avail_out;
    inflateEnd(&stream);
    // A full buffer before the stream's end is fine: a cluster holds no more.
    if (result != Z_STREAM_END && !(result == Z_BUF_ERROR && stream.avail_out == 0) &&
        !(result == Z_OK && stream.avail_out == 0))
        return -1;
    return static_cast<std::ptrdiff_t>(produced);
}

}  // namespace container
