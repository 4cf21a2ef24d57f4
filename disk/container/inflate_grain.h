// Deflate-compressed clusters and grains, through zlib.
#pragma once
#include <cstddef>
#include <cstdint>

namespace container {

enum class deflate_wrapping { raw, zlib };

// Inflates in into out; returns how many bytes came out (at most out_size), or
// -1 when the stream is damaged.
std::ptrdiff_t inflate_grain(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out, std::size_t out_size,
                             deflate_wrapping wrapping);

}  // namespace container
