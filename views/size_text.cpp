// Byte counts as the views show them.
#include "views/size_text.h"

namespace {

constexpr std::uint64_t kibibyte = 1024;
constexpr std::uint64_t mebibyte = 1024 * kibibyte;
constexpr std::uint64_t gibibyte = 1024 * mebibyte;

}  // namespace

std::string size_text(std::uint64_t bytes) {
    const std::uint64_t n = bytes;
    if (n < kibibyte) return std::to_string(n);
    // Kilobytes reach up to just under a gibibyte on purpose; the list reads that way.
    if (n < gibibyte) return std::to_string((n + kibibyte - 1) / kibibyte) + " KB";
    return std::to_string(n / mebibyte) + " MB";
}

std::string megabyte_text(std::uint64_t bytes) { return std::to_string(bytes / mebibyte) + " MB"; }

std::string kilobyte_total_text(std::uint64_t bytes) {
    // The whole part is printed as a signed 64-bit number, like the "%I64i" it stands for.
    const auto whole = static_cast<std::int64_t>(bytes / kibibyte);
    const auto tenth = static_cast<unsigned>(((bytes % kibibyte) * 10) / kibibyte);
    return std::to_string(whole) + "," + std::to_string(tenth) + " KB";
}
