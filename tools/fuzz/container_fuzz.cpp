// container_fuzz: libFuzzer target. The input is one image file (VHDX, VHD, VMDK,
// VDI, QCOW2 or raw); its parents and extents are missing. Opening it either
// fails with an error or gives a guest disk, of which a spread of reads either
// fail or fill exactly what was asked, within the disk. An input that ends with
// a size and "SPARSE64" is a sparse file of that size (at most 2^48 bytes): its
// bytes, then zeros, as a few KiB on disk may claim terabytes. Tables sized from
// such a file must be refused before they cost memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <exception>
#include <vector>

#include "base/last_error.h"
#include "disk/container/disk_image.h"
#include "tests/disk/memory_file.h"

namespace {

constexpr char sparse_mark[] = "SPARSE64";

// The input's bytes, then zeros up to the size it claims.
class sparse_file final : public host_file {
public:
    sparse_file(std::vector<std::uint8_t> bytes, std::uint64_t size) : bytes_(std::move(bytes)), size_(size) {}

    std::uint64_t size() const override { return size_; }

    bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) override {
        *got = offset >= size_ ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size_ - offset));
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::memset(out, 0, *got);
        if (offset < bytes_.size())
            std::memcpy(out, bytes_.data() + offset, std::min<std::uint64_t>(*got, bytes_.size() - offset));
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t size_;
};

std::unique_ptr<host_file> input_file(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t trailer = 16;
    if (size >= trailer && std::memcmp(data + size - 8, sparse_mark, 8) == 0) {
        std::uint64_t claimed = 0;
        for (int i = 7; i >= 0; --i) claimed = claimed << 8 | data[size - trailer + i];
        const std::size_t kept = size - trailer;
        claimed = std::max<std::uint64_t>(kept, std::min<std::uint64_t>(claimed, 1ull << 48));
        return std::make_unique<sparse_file>(std::vector<std::uint8_t>(data, data + kept), claimed);
    }
    return std::make_unique<memory_file>(std::vector<std::uint8_t>(data, data + size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const container::file_opener no_other_files = [](const std::string&) -> std::unique_ptr<host_file> {
        win32::set_last_error(win32::error_file_not_found);
        return nullptr;
    };
    std::unique_ptr<host_file> guest;
    try {
        guest = container::open_disk_image(input_file(data, size), "fuzz.img", no_other_files);
    } catch (const std::exception&) {
        return 0;
    }
    const std::uint64_t disk = guest->size();
    std::vector<std::uint8_t> buffer(70000);
    for (std::uint64_t i = 0; i < 24; ++i) {
        const std::uint64_t at = i < 16 ? i * 65536 + (i % 3) * 4095 : disk / 8 * (i - 16) + 511;
        std::uint32_t got = 0;
        if (!guest->read_at(at, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got)) continue;
        const std::uint64_t expected = at >= disk ? 0 : std::min<std::uint64_t>(buffer.size(), disk - at);
        if (got != expected) std::abort();
    }
    return 0;
}
