#include "disk/luks/luks_bytes.h"

#include "disk/luks/luks_error.h"

namespace {

// Larger than any keyslot area or JSON area a header may name.
constexpr std::uint64_t largest_read = 64ull << 20;

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::vector<std::uint8_t> read_luks_range(partition_bytes& device, std::uint64_t offset, std::uint64_t size,
                                          const std::string& what) {
    const auto device_size = static_cast<std::uint64_t>(device.size());
    if (size > largest_read || offset > device_size || size > device_size - offset)
        throw luks_error("LUKS " + what + " lies past the end of the volume");
    std::vector<std::uint8_t> out(size);
    if (size && !device.read(static_cast<std::int64_t>(offset), out.data(), static_cast<std::uint32_t>(size)))
        throw luks_error("LUKS " + what + " cannot be read");
    return out;
}

std::vector<std::uint8_t> decode_base64(const std::string& text, const std::string& what) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = base64_value(c);
        if (v < 0 || padding) throw luks_error("LUKS2 " + what + " is not base64");
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    if (padding > 2 || (text.size() % 4) != 0) throw luks_error("LUKS2 " + what + " is not base64");
    return out;
}

std::string fixed_text(const std::uint8_t* p, std::size_t size) {
    std::size_t n = 0;
    while (n < size && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
