// The LUKS reader on the volumes cryptsetup and qemu-img made (the luks
// fixture): each key opens its volume and the decrypted bytes are the ext4
// image put in, at any offset and length; wrong keys open nothing; damaged
// and hostile headers are refused with their reason.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "disk/host_file.h"
#include "disk/image_device_api.h"
#include "disk/luks/locked_luks_volume.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "disk/luks/luks_error.h"
#include "disk/luks/luks_header.h"
#include "disk/luks/luks_probe.h"
#include "disk/luks/luks_volume_bytes.h"
#include "disk/luks/volume_key.h"
#include "tests/support/test_env.h"

namespace {

// Serves raw LUKS images as partition bytes, from a file or from memory, and runs them through the
// reader's steps: recognise the header, parse it, derive the volume key from a secret, then read
// decrypted bytes through the key. A bad header is expected to throw luks_error with a telling
// text, while a wrong key gives an empty result without throwing. One test goes through a whole
// drive instead, where an unlocker callback supplies the key. Decrypted bytes are compared with
// reference images kept as separate fixture files.
class file_bytes final : public partition_bytes {
public:
    // Throws at once because read and size use file_ without checking it for null.
    explicit file_bytes(const std::string& path) : file_(host_file::open_read(path)) {
        if (!file_) throw std::runtime_error("cannot open " + path);
    }
    // A short read counts as a failure, so a caller never takes a partly filled buffer for data.
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        std::uint32_t got = 0;
        return file_->read_at(static_cast<std::uint64_t>(offset), buffer, length, &got) && got == length;
    }
    std::int64_t size() const override { return static_cast<std::int64_t>(file_->size()); }
    std::uint32_t sector_size() const override { return 512; }

private:
    std::unique_ptr<host_file> file_;
};

std::string fixture(const std::string& name) { return test_env::native_path(test_env::fixture_file("luks", name)); }

std::vector<std::uint8_t> contents(const std::string& name) {
    std::ifstream in(test_env::fixture_file("luks", name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With first_line the newline and all after it are dropped, so "abc\n" gives three bytes; without
// a newline nothing is erased. Otherwise the whole file is the secret, newlines included.
secure_bytes secret_of(const std::string& file, bool first_line) {
    std::vector<std::uint8_t> bytes = contents(file);
    if (first_line) {
        const auto nl = std::find(bytes.begin(), bytes.end(), '\n');
        bytes.erase(nl, bytes.end());
    }
    return secure_bytes(bytes.data(), bytes.size());
}

// One image with one secret that opens it. reference is the plain image expected after decryption,
// first_line says how to take the secret from its file, and sector_size is what the parsed header
// must report for its data segment.
struct volume_case {
    const char* image;
    const char* reference;
    const char* secret;
    bool first_line;
    luks_version version;
    std::uint32_t sector_size;
};

// luks2-argon2id.img stands here twice because either of two passphrases must open it. The damaged
// images must still open with the same passphrase and give the same content.
const volume_case volumes[] = {
    {"luks1-xts.img", "ext4-xts.img", "pass.txt", true, luks_version::luks1, 512},
    {"luks1-essiv.img", "ext4-essiv.img", "pass.txt", true, luks_version::luks1, 512},
    {"luks2-argon2id.img", "ext4-argon2id.img", "pass.txt", true, luks_version::luks2, 512},
    {"luks2-argon2id.img", "ext4-argon2id.img", "pass2.txt", true, luks_version::luks2, 512},
    {"luks2-pbkdf2.img", "ext4-pbkdf2.img", "keyfile.bin", false, luks_version::luks2, 4096},
    {"luks2-argon2i.img", "ext4-argon2i.img", "pass.txt", true, luks_version::luks2, 4096},
    {"damaged-json.img", "ext4-argon2id.img", "pass.txt", true, luks_version::luks2, 512},
    {"damaged-magic.img", "ext4-argon2id.img", "pass.txt", true, luks_version::luks2, 512},
};

TEST(luks_volume, each_key_opens_its_volume_and_reads_give_the_image_put_in) {
    for (const volume_case& c : volumes) {
        SCOPED_TRACE(std::string(c.image) + " with " + c.secret);
        auto raw = std::make_unique<file_bytes>(fixture(c.image));
        ASSERT_EQ(find_luks_header(*raw), c.version);
        const luks_header header = read_luks_header(*raw);
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.segment.sector_size, c.sector_size);
        // rfind with position 0 tests for a prefix: images whose name starts with "damaged" must
        // be read from the secondary header, and the others must not.
        EXPECT_EQ(header.from_secondary, std::string(c.image).rfind("damaged", 0) == 0);
        // Has to come before raw is moved into luks_volume_bytes below, since deriving the key
        // still reads from the raw device.
        const auto key = open_volume_key(header, *raw, secret_of(c.secret, c.first_line));
        ASSERT_TRUE(key);
        luks_volume_bytes bytes(std::move(raw), header.segment, *key);
        const std::vector<std::uint8_t> expected = contents(c.reference);
        ASSERT_EQ(bytes.size(), static_cast<std::int64_t>(expected.size()));
        std::vector<std::uint8_t> whole(expected.size());
        // Each step asks for a full 1 MiB, so the reference image must be a whole number of MiB
        // long; a shorter tail would ask past the end and the read would fail.
        for (std::size_t at = 0; at < whole.size(); at += 1 << 20)
            ASSERT_TRUE(bytes.read(static_cast<std::int64_t>(at), &whole[at], 1 << 20));
        EXPECT_TRUE(whole == expected);
        // Reads across sector edges, shorter than a sector, and the very end.
        const std::pair<std::int64_t, std::uint32_t> pieces[] = {
            {1, 1}, {511, 2}, {1000, 3000}, {4095, 4098}, {static_cast<std::int64_t>(expected.size()) - 7, 7}};
        // The piece at 4095 of length 4098 takes the last byte of one 4096-byte sector, all of the
        // next, and the first byte of the one after (1 + 4096 + 1). The piece at 511 does the like
        // over a 512-byte edge with two bytes.
        for (const auto& [offset, length] : pieces) {
            std::vector<std::uint8_t> got(length);
            ASSERT_TRUE(bytes.read(offset, got.data(), length));
            EXPECT_EQ(0, std::memcmp(got.data(), &expected[static_cast<std::size_t>(offset)], length)) << offset;
        }
        // One byte lies inside the volume and one past its end: the read must fail as a whole, not
        // return the part that exists.
        std::uint8_t past[2];
        EXPECT_FALSE(bytes.read(bytes.size() - 1, past, 2));
    }
}

// A drive left locked at the scan opens later, in its own place, once a key
// comes; until then every try leaves it locked.
TEST(luks_volume, a_locked_drive_opens_later_in_its_place) {
    image_device_api api({fixture("luks2-argon2id.img")}, program_mode::modern);
    // Mounts a bare file_system on whatever it is given, so the outcome depends on the unlocking
    // and not on reading ext4.
    const file_system_factory plain = [](partition& p) { return std::make_unique<file_system>(p); };
    physical_disk disk(api, plain, program_mode::modern);
    // Counts calls of the unlockers, which tells a key that was refused from a key that was never
    // asked for.
    int asked = 0;
    // Must be set before open, which asks for the key while it reads the drive; the count is 1
    // right after it. Returning nothing stands for a user who cancels.
    disk.set_luks_unlocker([&](const luks_unlock_request&) -> std::optional<secure_bytes> {
        ++asked;
        return std::nullopt;
    });
    ASSERT_TRUE(disk.open(drive_number{0}));
    ASSERT_EQ(disk.partition_count(), 1);
    // Cancelling does not lose the drive: it still has its one partition, with a locked volume as
    // its file system.
    ASSERT_TRUE(dynamic_cast<const locked_luks_volume*>(disk.partition(0).fs()));
    EXPECT_EQ(asked, 1);

    const luks_unlocker cancel = [&](const luks_unlock_request&) -> std::optional<secure_bytes> {
        ++asked;
        return std::nullopt;
    };
    // The unlocker returns the volume key, not the passphrase, so it derives the key itself from
    // the header and device in the request.
    const luks_unlocker right = [&](const luks_unlock_request& request) -> std::optional<secure_bytes> {
        ++asked;
        return open_volume_key(request.header, request.device, secret_of("pass.txt", true));
    };
    // A cancelled try asks once more, returns false and leaves the locked volume in place, so a
    // later try can still succeed.
    EXPECT_FALSE(disk.unlock_partition(0, cancel));
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(dynamic_cast<const locked_luks_volume*>(disk.partition(0).fs()));
    EXPECT_EQ(disk.partition(0).shown_type(), "LUKS2 encrypted volume, locked");

    ASSERT_TRUE(disk.unlock_partition(0, right));
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(disk.partition_count(), 1);
    const partition& opened = disk.partition(0);
    EXPECT_FALSE(dynamic_cast<const locked_luks_volume*>(opened.fs()));
    EXPECT_EQ(opened.name(), "Harddisk0_Partition1");
    const std::vector<std::uint8_t> expected = contents("ext4-argon2id.img");
    // The size is now that of the decrypted data, without the LUKS header and key areas in front
    // of it.
    ASSERT_EQ(opened.size(), static_cast<std::int64_t>(expected.size()));
    std::vector<std::uint8_t> start(8192);
    ASSERT_TRUE(disk.partition(0).read(0, start.data(), 8192));
    EXPECT_EQ(0, std::memcmp(start.data(), expected.data(), start.size()));
    // Once open, it is no longer a locked drive to unlock.
    EXPECT_FALSE(disk.unlock_partition(0, right));
    // Still 3: the partition is turned down before the unlocker is called.
    EXPECT_EQ(asked, 3);
}

TEST(luks_volume, wrong_keys_open_nothing) {
    // Several of these secrets are right for another volume, so they are well-formed keys that
    // fail here only because they belong elsewhere.
    const std::pair<const char*, const char*> wrong[] = {
        {"luks1-xts.img", "wrong.txt"},      {"luks1-essiv.img", "keyfile.bin"}, {"luks2-argon2id.img", "wrong.txt"},
        {"luks2-pbkdf2.img", "pass.txt"},    {"luks2-argon2i.img", "pass2.txt"},
    };
    for (const auto& [image, secret] : wrong) {
        SCOPED_TRACE(std::string(image) + " with " + secret);
        file_bytes raw(fixture(image));
        const luks_header header = read_luks_header(raw);
        // The header parses without throwing, and the wrong key shows as an empty result. That
        // lets a caller ask again, where an exception would mean a header that cannot be read.
        EXPECT_FALSE(open_volume_key(header, raw, secret_of(secret, true)));
    }
    // Every byte of the key file is the key: its first line alone is not.
    file_bytes raw(fixture("luks2-pbkdf2.img"));
    const luks_header header = read_luks_header(raw);
    EXPECT_FALSE(open_volume_key(header, raw, secret_of("keyfile.bin", true)));
}

TEST(luks_header, damaged_and_hostile_headers_are_refused_with_their_reason) {
    // Each text is a part of the message, enough to show which check refused the image; an image
    // refused for another reason fails the test.
    const std::pair<const char*, const char*> refused[] = {
        {"damaged-both.img", "LUKS2 header at 0 fails its checksum"},
        {"refused-serpent.img", "cipher serpent-xts-plain64 is not read"},
        {"refused-integrity.img", "integrity protection is not read"},
        {"refused-reencrypt.img", "online-reencrypt-v2"},
        {"refused-detached.img", "detached from its data"},
        {"refused-token.img", "opens through a token only"},
        {"refused-area-past-end.img", "keyslot 0 area is damaged"},
        {"refused-stripes-overflow.img", "keyslot 0 af stripes is damaged"},
        {"refused-argon2-memory.img", "keyslot 0 kdf memory is damaged"},
        {"refused-json-size.img", "config json_size is damaged"},
        {"refused-salt-not-base64.img", "digest 0 salt is not base64"},
        {"refused-segment-past-end.img", "segment 0 size is damaged"},
        {"refused-no-digest.img", "digests (none for segment 0) is damaged"},
        {"refused-sector-size.img", "segment 0 sector_size is damaged"},
    };
    for (const auto& [image, reason] : refused) {
        SCOPED_TRACE(image);
        file_bytes raw(fixture(image));
        // Recognising the format is separate from accepting it: even an image with both headers
        // damaged is still known as LUKS2, and only the full read refuses it.
        EXPECT_EQ(find_luks_header(raw), luks_version::luks2);
        try {
            read_luks_header(raw);
            // Reached only if the read did not throw. An exception other than luks_error is not
            // caught here and fails the test too.
            ADD_FAILURE() << "read";
        } catch (const luks_error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

// LUKS1's header fields, each made hostile in a copy held in memory.
class memory_bytes final : public partition_bytes {
public:
    explicit memory_bytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override {
        // The sign is tested first, because a negative offset would turn into a huge unsigned
        // number. The sum is made in 64 bits and cannot wrap at 32: with 100 bytes, offset 98 and
        // length 4 give 102 and are refused.
        if (offset < 0 || static_cast<std::uint64_t>(offset) + length > bytes_.size()) return false;
        std::memcpy(buffer, &bytes_[static_cast<std::size_t>(offset)], length);
        return true;
    }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::uint32_t sector_size() const override { return 512; }

private:
    std::vector<std::uint8_t> bytes_;
};

TEST(luks_header, hostile_luks1_fields_are_refused) {
    const std::vector<std::uint8_t> original = contents("luks1-xts.img");
    // Bytes to write over the header at a fixed offset, and the part of the message that must
    // follow.
    struct edit {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Numbers in a LUKS1 header are big-endian, and keyslot 0 starts at 208. At 104 stands the
    // data's start in 512-byte sectors: 0xFFFFFFFF puts it near 2 TiB, past any end here, while
    // zero means the data is kept elsewhere. The names end in a zero byte, so what is left of a
    // longer old name behind it does not count.
    const edit edits[] = {
        {108, {0xFF, 0xFF, 0xFF, 0xFF}, "key size out of range"},
        {104, {0xFF, 0xFF, 0xFF, 0xFF}, "data lies past the end"},
        {104, {0, 0, 0, 0}, "detached from its data"},
        {72, {'m', 'd', '9', 0}, "hash 'md9' is not read"},
        {8, {'t', 'w', 'o', 'f', 'i', 's', 'h', 0}, "cipher twofish-xts-plain64 is not read"},
        {208, {0x12, 0x34, 0x56, 0x78}, "keyslot 0 is damaged"},
        {208 + 44, {0xFF, 0xFF, 0xFF, 0xFF}, "keyslot 0 is damaged"},
        {208 + 40, {0x00, 0xFF, 0xFF, 0xFF}, "keyslot 0 lies outside its header"},
        {164, {0, 0, 0, 0}, "digest is damaged"},
    };
    for (const edit& e : edits) {
        SCOPED_TRACE(e.reason);
        // A fresh copy for each edit, so that only one field is wrong at a time and the reason
        // found belongs to it.
        std::vector<std::uint8_t> copy = original;
        std::copy(e.bytes.begin(), e.bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(e.offset));
        memory_bytes raw(std::move(copy));
        try {
            read_luks_header(raw);
            ADD_FAILURE() << "read";
        } catch (const luks_error& err) {
            EXPECT_NE(std::string(err.what()).find(e.reason), std::string::npos) << err.what();
        }
    }
    // Cut short: inside the header, and inside a keyslot's area.
    for (const std::size_t size : {100u, 4096u + 1000u}) {
        memory_bytes raw(std::vector<std::uint8_t>(original.begin(), original.begin() + size));
        // Both calls stand in one statement because the cut may be noticed while parsing or only
        // when the keyslot is read. Either way it must be a luks_error, not the empty result of a
        // wrong key.
        EXPECT_THROW(
            {
                const luks_header header = read_luks_header(raw);
                open_volume_key(header, raw, secret_of("pass.txt", true));
            },
            luks_error);
    }
}

}  // namespace
