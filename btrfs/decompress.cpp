/*
 * Expands one extent's compressed bytes into a buffer the caller has already sized to the plain
 * length. The entry point zeroes that buffer and hands it to the decoder for the given kind; a
 * decoder may fill less than the whole, and the tail then reads as zeros. Each decoder also stops
 * once the buffer is full, so bytes left over in the input are no error.
 */
#include "btrfs/decompress.h"

#include <algorithm>
#include <cstring>

#include <lzo/lzo1x.h>
#include <zlib.h>
#include <zstd.h>

#include "base/little_endian.h"

namespace btrfs {

namespace {

bool inflate_zlib(const std::uint8_t* in, std::size_t in_size, std::vector<std::uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(in_size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = Z_OK;
    while (result == Z_OK && stream.avail_out > 0) result = inflate(&stream, Z_NO_FLUSH);
    inflateEnd(&stream);
    // A stream that ends before the buffer is full and one cut off by a full buffer both count as
    // success. Input that runs out first makes inflate report Z_BUF_ERROR with room left, which
    // fails.
    return result == Z_STREAM_END || (result == Z_OK && stream.avail_out == 0) ||
           (result == Z_BUF_ERROR && stream.avail_out == 0);
}

bool decompress_zstd(const std::uint8_t* in, std::size_t in_size, std::vector<std::uint8_t>& out) {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    if (!context) return false;
    ZSTD_inBuffer input{in, in_size, 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    bool ok = true;
    while (output.pos < output.size) {
        std::size_t result = ZSTD_decompressStream(context, &output, &input);
        if (ZSTD_isError(result)) {
            ok = false;
            break;
        }
        if (result == 0 || input.pos == input.size) break;  // frame ended, or nothing more to give
    }
    // Errors break out of the loop instead of returning, so the context is freed on that path too.
    ZSTD_freeDCtx(context);
    return ok;
}

// A 4-byte total, then segments of a 4-byte length and the compressed bytes of
// at most one sector; a segment's length never straddles a sector's end.
bool decompress_lzo(const std::uint8_t* in, std::size_t in_size, std::vector<std::uint8_t>& out,
                    std::uint32_t sectorsize) {
    if (in_size < 4) return false;
    std::size_t total = load_le32(in);
    if (total > in_size || total < 4) return false;
    std::size_t at = 4;
    std::size_t written = 0;
    std::vector<std::uint8_t> segment(sectorsize);
    while (written < out.size() && at < total) {
        // Positions count from the start of the input, the 4-byte total included. With 4096-byte
        // sectors, position 4093 leaves 3 bytes, too few for a length, so the next one is at 4096;
        // position 4092 leaves exactly 4 and is used.
        std::size_t left_in_sector = sectorsize - at % sectorsize;
        if (left_in_sector < 4) at += left_in_sector;
        if (total - at < 4) break;
        std::size_t length = load_le32(in + at);
        at += 4;
        if (length > total - at || length == 0) return false;
        // Holds the room in segment going in and the bytes produced coming out, so it must be set
        // anew for each segment.
        lzo_uint plain = sectorsize;
        if (lzo1x_decompress_safe(in + at, length, segment.data(), &plain, nullptr) != LZO_E_OK) return false;
        std::size_t take = std::min<std::size_t>(plain, out.size() - written);
        std::memcpy(out.data() + written, segment.data(), take);
        written += take;
        at += length;
    }
    return true;
}

}  // namespace

bool decompress(compression kind, const std::uint8_t* in, std::size_t in_size, std::vector<std::uint8_t>& out,
                std::uint32_t sectorsize) {
    std::fill(out.begin(), out.end(), 0);
    switch (kind) {
        case compression::none:
            if (!out.empty() && in_size > 0) std::memcpy(out.data(), in, std::min(in_size, out.size()));
            return true;
        case compression::zlib: return inflate_zlib(in, in_size, out);
        case compression::lzo: return decompress_lzo(in, in_size, out, sectorsize);
        case compression::zstd: return decompress_zstd(in, in_size, out);
    }
    return false;
}

}  // namespace btrfs
