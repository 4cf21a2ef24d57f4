#include "disk/container/inflate_grain.h"

#include <zlib.h>

namespace container {

std::ptrdiff_t inflate_grain(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out, std::size_t out_size,
                             deflate_wrapping wrapping) {
    if (wrapping == deflate_wrapping::zlib) {
        // The zlib header is checked and stepped over, and the Adler-32 at the end
        // left unread: computing it would cost more than the inflating itself.
        if (in_size < 2 || (in[0] & 0x0F) != 8 || (in[0] >> 4) > 7 || (in[0] << 8 | in[1]) % 31 != 0 ||
            (in[1] & 0x20) != 0)
            return -1;
        in += 2;
        in_size -= 2;
    }
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return -1;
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
