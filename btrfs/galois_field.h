// galois_field: arithmetic in GF(2^8) over x^8 + x^4 + x^3 + x^2 + 1 with
// generator 2, the field of RAID6's second syndrome (Q = sum of 2^i * D_i).
#pragma once
#include <array>
#include <cstdint>

namespace btrfs {

class galois_field {
public:
    constexpr galois_field() {
        std::uint32_t value = 1;
        for (int i = 0; i < 255; ++i) {
            exp_[i] = exp_[i + 255] = static_cast<std::uint8_t>(value);
            log_[value] = static_cast<std::uint8_t>(i);
            value <<= 1;
            if (value & 0x100) value ^= 0x11d;
        }
    }
    // 2^power, for any power (the group's order is 255).
    constexpr std::uint8_t power_of_two(int power) const { return exp_[((power % 255) + 255) % 255]; }
    constexpr std::uint8_t times(std::uint8_t a, std::uint8_t b) const {
        return a == 0 || b == 0 ? 0 : exp_[log_[a] + log_[b]];
    }
    // a must not be 0.
    constexpr std::uint8_t inverse(std::uint8_t a) const { return exp_[255 - log_[a]]; }

private:
    std::array<std::uint8_t, 510> exp_{};
    std::array<std::uint8_t, 256> log_{};
};

}  // namespace btrfs
