// luks_fuzz: libFuzzer target. The input is the start of a LUKS volume: its
// header (LUKS1, or both LUKS2 copies with their JSON) read and checked, and
// when its keyslots are cheap to derive, a passphrase tried on them and the
// first sectors read through the volume it would open.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "disk/luks/luks_error.h"
#include "disk/luks/luks_header.h"
#include "disk/luks/luks_probe.h"
#include "disk/luks/luks_volume_bytes.h"
#include "disk/luks/volume_key.h"

namespace {

class memory_bytes final : public partition_bytes {
public:
    memory_bytes(const std::uint8_t* data, std::size_t size) : data_(data, data + size) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        if (offset < 0 || static_cast<std::uint64_t>(offset) > data_.size() || length > data_.size() - offset)
            return false;
        std::memcpy(buffer, data_.data() + offset, length);
        return true;
    }
    std::int64_t size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::uint32_t sector_size() const override { return 512; }

private:
    std::vector<std::uint8_t> data_;
};

// Costs a fuzzer can afford on every input.
bool cheap(const luks_header& header) {
    if (header.digest.iterations > 2000) return false;
    for (const luks_keyslot& k : header.keyslots) {
        if (k.kdf == luks_kdf::pbkdf2 && k.iterations > 2000) return false;
        if (k.kdf != luks_kdf::pbkdf2 && (k.cost.time > 2 || k.cost.memory_kib > 256 || k.cost.lanes > 2)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto device = std::make_unique<memory_bytes>(data, size);
    find_luks_header(*device);
    try {
        const luks_header header = read_luks_header(*device);
        if (!cheap(header)) return 0;
        const char pass[] = "correct horse battery";
        const secure_bytes secret(pass, sizeof pass - 1);
        const auto key = open_volume_key(header, *device, secret);
        const secure_bytes any_key(header.key_size);
        luks_volume_bytes bytes(std::move(device), header.segment, key ? *key : any_key);
        std::uint8_t sector[4096];
        if (bytes.size() >= 4096) bytes.read(bytes.size() - 4096, sector, sizeof sector);
        if (bytes.size() >= 3) bytes.read(1, sector, 2);
    } catch (const luks_error&) {
    }
    return 0;
}
