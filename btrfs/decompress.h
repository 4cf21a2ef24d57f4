// decompress: an extent's bytes as Btrfs compresses them (zlib, lzo in its
// per-sector framing, zstd), into a buffer of the extent's plain size.
#pragma once
#include <cstdint>
#include <vector>

namespace btrfs {

enum class compression : std::uint8_t { none = 0, zlib = 1, lzo = 2, zstd = 3 };

// Fills out (its size is the plain size) from the compressed bytes; what the
// stream does not reach stays zero. False when the stream is damaged.
bool decompress(compression kind, const std::uint8_t* in, std::size_t in_size, std::vector<std::uint8_t>& out,
                std::uint32_t sectorsize);

}  // namespace btrfs
