// Names stored as UTF-16 (parent paths of VHDX and VHD), as UTF-8 text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace container {

// Stops at the first NUL; an unpaired surrogate becomes U+FFFD.
std::string utf8_of_utf16(const std::uint8_t* p, std::size_t bytes, bool big_endian);

}  // namespace container
