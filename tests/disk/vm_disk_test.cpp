// Virtual machine disks made by qemu-img: every byte of the guest disk equals
// qemu-img's own raw conversion, in every format and variant; damaged containers,
// refused features, loops and missing parents fail with errors naming the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/last_error.h"
#include "base/win32_error.h"
#include "disk/container/disk_image.h"
#include "disk/image_device_api.h"
#include "tests/disk/counted_opens.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {

std::string vm_disk(const std::string& name) { return test_env::tmp_dir() + "/vm_disks/" + name; }

// Reads the whole file in steps that cross cluster, grain and block boundaries
// at odd places, as a file system's reads do.
std::vector<std::uint8_t> read_all(host_file& file, std::uint32_t step) {
    std::vector<std::uint8_t> bytes(file.size());
    for (std::uint64_t at = 0; at < bytes.size();) {
        const std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, bytes.size() - at));
        std::uint32_t got = 0;
        if (!file.read_at(at, bytes.data() + at, want, &got) || got != want) {
            ADD_FAILURE() << "read at " << at << " failed, last error " << win32::last_error();
            return {};
        }
        at += got;
    }
    return bytes;
}

std::string open_error(const std::string& path) {
    try {
        container::open_disk_image(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(opened)";
}

struct variant {
    const char* file;
    const char* kind;
};

const variant variants[] = {
    {"qcow2_v3.qcow2", "QCOW2 v3"},
    {"qcow2_v2.qcow2", "QCOW2 v2"},
    {"qcow2_compressed.qcow2", "QCOW2 v3"},
    {"qcow2_extended_l2.qcow2", "QCOW2 v3"},
    {"qcow2_small_clusters.qcow2", "QCOW2 v3"},
    {"qcow2_snapshot.qcow2", "QCOW2 v3"},
    {"chain_base.qcow2", "QCOW2 v3"},
    {"chain_middle.qcow2", "QCOW2 v3 over a backing file"},
    {"top/chain_top.qcow2", "QCOW2 v3 over a backing file"},
    {"over_raw.qcow2", "QCOW2 v3 over a backing file"},
    {"vhdx_dynamic.vhdx", "dynamic VHDX"},
    {"vhdx_fixed.vhdx", "fixed VHDX"},
    {"wsl_ext4.vhdx", "dynamic VHDX"},
    {"vhdx_logged.vhdx", "dynamic VHDX"},
    {"vhdx_differencing.vhdx", "differencing VHDX"},
    {"vhd_dynamic.vhd", "dynamic VHD"},
    {"vhd_fixed.vhd", "fixed VHD"},
    {"vhd_differencing.vhd", "differencing VHD"},
    {"vmdk_sparse.vmdk", "monolithicSparse VMDK"},
    {"vmdk_stream.vmdk", "streamOptimized VMDK"},
    {"bare_stream.vmdk", "streamOptimized VMDK"},
    {"split/vmdk_flat.vmdk", "twoGbMaxExtentFlat VMDK"},
    {"split/vmdk_split_sparse.vmdk", "twoGbMaxExtentSparse VMDK"},
    {"vmdk_base.vmdk", "monolithicSparse VMDK"},
    {"vmdk_delta.vmdk", "monolithicSparse VMDK over a parent"},
    {"vdi_static.vdi", "static VDI"},
    {"vdi_dynamic.vdi", "dynamic VDI"},
    {"bare_dynamic.vdi", "dynamic VDI"},
    // Parents named beyond any ANSI code page, in a folder named so.
    {"wide/親フォルダ/子ディスク.vhd", "differencing VHD"},
    {"wide/親フォルダ/Παιδί.vhdx", "differencing VHDX"},
    {"wide/親フォルダ/上層.qcow2", "QCOW2 v3 over a backing file"},
};

TEST(vm_disk, every_variant_reads_the_bytes_qemu_img_converts_it_to) {
    for (const variant& v : variants) {
        SCOPED_TRACE(v.file);
        const std::string path = test_env::native_path(vm_disk(v.file));
        std::unique_ptr<host_file> guest;
        try {
            guest = container::open_disk_image(path);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(v.kind, guest->kind());
        auto reference = host_file::open_read(test_env::native_path(vm_disk(std::string(v.file) + ".ref")));
        ASSERT_TRUE(reference);
        ASSERT_EQ(reference->size(), guest->size());
        const auto expected = read_all(*reference, 1u << 20);
        EXPECT_TRUE(expected == read_all(*guest, 1u << 20));
        EXPECT_TRUE(expected == read_all(*guest, 100003));
    }
}

// As the console tool runs: the container checked first, then the drive scanned,
// its partitions read, and the drive opened again as a rescan does.
TEST(vm_disk, an_image_and_its_backing_file_open_once_for_the_drive_and_its_partitions) {
    counted_opens opens;
    image_device_api api({test_env::native_path(vm_disk("chain_middle.qcow2"))}, program_mode::modern, opens.opener());
    EXPECT_EQ("QCOW2 v3 over a backing file", api.image_kind(0));
    std::vector<std::unique_ptr<physical_disk>> disks;
    EXPECT_EQ(scan_and_read(api, disks), (std::vector<std::string>{"Harddisk0_Partition1", "Harddisk0_Partition3"}));
    disks.front()->open(drive_number{0});
    EXPECT_EQ(disks.front()->partition_count(), 2);
    EXPECT_EQ(opens.by_name, (std::map<std::string, int>{{"chain_base.qcow2", 1}, {"chain_middle.qcow2", 1}}));
}

TEST(vm_disk, raw_images_stay_raw_and_classic_mode_reads_containers_as_files) {
    const std::string raw = test_env::native_path(vm_disk("mbr.raw"));
    const auto guest = container::open_disk_image(raw);
    EXPECT_EQ("", guest->kind());
    EXPECT_EQ(std::filesystem::file_size(vm_disk("mbr.raw")), guest->size());

    const std::string qcow2 = test_env::native_path(vm_disk("qcow2_v3.qcow2"));
    image_device_api classic({qcow2}, program_mode::classic);
    image_device_api modern({qcow2}, program_mode::modern);
    EXPECT_EQ("", classic.image_kind(0));
    EXPECT_EQ("QCOW2 v3", modern.image_kind(0));
    std::uint8_t first[4] = {};
    std::uint32_t read = 0;
    const auto handle = classic.create_file("\\\\.\\PhysicalDrive0", 0);
    ASSERT_NE(win32::invalid_handle_value, handle);
    ASSERT_TRUE(classic.read_file(handle, first, 4, &read));
    EXPECT_EQ(0, std::memcmp(first, "QFI\xfb", 4));
}

// A copy of a fixture with bytes written over it.
std::string damaged_copy(const std::string& source, std::uint64_t offset, const std::string& bytes,
                         std::uint64_t offset2 = 0, const std::string& bytes2 = {}) {
    static int made = 0;
    const std::string path =
        scratch_path("damaged" + std::to_string(++made) + "_" + std::filesystem::path(source).filename().string());
    std::filesystem::copy_file(vm_disk(source), path);
    write_bytes(path, offset, bytes);
    if (!bytes2.empty()) write_bytes(path, offset2, bytes2);
    return path;
}

std::string be64(std::uint64_t v) {
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(v >> (56 - 8 * i));
    return s;
}

std::string be32(std::uint32_t v) { return be64(v).substr(4); }

std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::uint64_t size_of(const std::string& file) { return std::filesystem::file_size(vm_disk(file)); }

// A fixture alone in another folder, without the files beside it that it names.
std::string copied_alone(const std::string& file) {
    const std::string path = scratch_path("alone_" + std::filesystem::path(file).filename().string());
    std::filesystem::copy_file(vm_disk(file), path);
    return path;
}

std::uint64_t be64_at(const std::string& file, std::uint64_t offset) {
    std::ifstream in(vm_disk(file), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    unsigned char b[8] = {};
    in.read(reinterpret_cast<char*>(b), 8);
    std::uint64_t v = 0;
    for (unsigned char c : b) v = v << 8 | c;
    return v;
}

std::string cut_copy(const std::string& source, std::uint64_t size) {
    const std::string path = damaged_copy(source, 0, {});
    std::filesystem::resize_file(path, size);
    return path;
}

struct open_failure {
    const char* name;
    std::string path;  // host path
    const char* message;
};

TEST(vm_disk, damaged_refused_and_broken_chains_fail_to_open_with_the_format_named) {
    const open_failure cases[] = {
        {"L1 table past the end", damaged_copy("qcow2_v3.qcow2", 40, be64(1ull << 40)),
         "QCOW2 image damaged: the L1 table lies past the end of the file"},
        {"cluster size", damaged_copy("qcow2_v3.qcow2", 20, be32(40)), "QCOW2 image damaged: a cluster size of 2^40"},
        {"L1 table too small", damaged_copy("qcow2_v3.qcow2", 36, be32(0)),
         "QCOW2 image damaged: the L1 table is too small"},
        {"version", damaged_copy("qcow2_v3.qcow2", 4, be32(4)), "QCOW2 image not read: version 4"},
        {"AES", damaged_copy("qcow2_v3.qcow2", 32, be32(1)), "QCOW2 image not read: the image is encrypted (AES)"},
        {"LUKS", damaged_copy("qcow2_v3.qcow2", 32, be32(2)), "QCOW2 image not read: the image is encrypted (LUKS)"},
        {"zstd",
         damaged_copy("qcow2_v3.qcow2", 72,
                      be64(8) + std::string(16, '\0') + be32(4) + be32(112) + std::string(1, '\1')),
         "QCOW2 image not read: its clusters are compressed with zstd"},
        {"external data file", damaged_copy("qcow2_v3.qcow2", 72, be64(4)),
         "QCOW2 image not read: its data is in an external data file"},
        {"unknown feature", damaged_copy("qcow2_v3.qcow2", 72, be64(1ull << 40)),
         "QCOW2 image not read: unknown incompatible features 0x10000000000"},
        {"backing name outside", damaged_copy("chain_middle.qcow2", 8, be64(1ull << 30)),
         "QCOW2 image damaged: the backing file name lies outside"},
        {"both VHDX headers", damaged_copy("vhdx_dynamic.vhdx", 0x10000 + 200, "x", 0x20000 + 200, "x"),
         "VHDX image damaged: neither header is valid"},
        {"both region tables", damaged_copy("vhdx_dynamic.vhdx", 0x30000 + 4, "xxxx", 0x40000 + 4, "xxxx"),
         "VHDX image damaged: neither region table is valid"},
        {"VHDX cut short", cut_copy("vhdx_dynamic.vhdx", 0x30000),
         "VHDX image damaged: the region table lies past the end of the file"},
        {"VHD footers", damaged_copy("vhd_dynamic.vhd", size_of("vhd_dynamic.vhd") - 512 + 64, "x", 64, "x"),
         "VHD image damaged: no footer with a valid checksum"},
        {"VHD dynamic header", damaged_copy("vhd_dynamic.vhd", 512, "xxxxxxxx"),
         "VHD image damaged: the dynamic disk header's cookie"},
        {"VHD block size", damaged_copy("vhd_dynamic.vhd", 512 + 32, be32(3)),
         "VHD image damaged: a block size of 3 bytes"},
        {"VDI block size", damaged_copy("vdi_dynamic.vdi", 0x178, le32(3)),
         "VDI image damaged: a block size of 3 bytes"},
        {"VDI block map outside", damaged_copy("vdi_dynamic.vdi", 0x154, le32(0x7fffffff)),
         "VDI image damaged: the block map lies outside the file"},
        {"VDI differencing", damaged_copy("vdi_dynamic.vdi", 0x4C, le32(4)), "VDI image not read: differencing images"},
        {"VMDK grain size", damaged_copy("vmdk_sparse.vmdk", 20, le32(3)), "VMDK image damaged: a grain of 3 sectors"},
        {"VMDK grain directory outside", damaged_copy("vmdk_sparse.vmdk", 56, le32(0x7fffffff)),
         "VMDK image damaged: the grain directory lies outside the file"},
        {"VMDK stream footer", damaged_copy("vmdk_stream.vmdk", 56, std::string(8, '\xff')),
         "VMDK image damaged: the footer's magic number"},
        {"VMDK extent missing", copied_alone("split/vmdk_flat.vmdk"), "VMDK image: its extent is missing ("},
        {"VHDX parent missing", copied_alone("vhdx_differencing.vhdx"), "VHDX image: its parent image is missing ("},
        {"VHD parent missing", copied_alone("vhd_differencing.vhd"), "VHD image: its parent image is missing ("},
        {"VMDK parent missing", vm_disk("orphan_delta.vmdk"), "VMDK image: its parent image is missing ("},
        {"loop of two", vm_disk("loop_a.qcow2"), "QCOW2 image damaged: the chain of parent images loops back to"},
        {"loop of one", vm_disk("loop_self.qcow2"), "QCOW2 image damaged: the chain of parent images loops back to"},
        {"missing parent", vm_disk("missing_parent.qcow2"), "QCOW2 image: its parent image is missing ("},
    };
    for (const open_failure& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = open_error(test_env::native_path(c.path));
        EXPECT_EQ(0u, message.find(c.message)) << message;
    }
}

// Tables that point outside the file open, then fail the read that needs them.
TEST(vm_disk, tables_pointing_outside_the_file_fail_the_read) {
    const std::uint64_t l1 = be64_at("qcow2_v3.qcow2", 40);
    const std::uint64_t l2 = be64_at("qcow2_v3.qcow2", l1) & 0x00fffffffffffe00ull;
    ASSERT_NE(0u, l2);
    const std::string cases[] = {
        damaged_copy("qcow2_v3.qcow2", l1, be64((1ull << 63) | (1ull << 40))),
        damaged_copy("qcow2_v3.qcow2", l2, be64((1ull << 63) | (1ull << 40))),
        damaged_copy("qcow2_v3.qcow2", l1, be64((1ull << 63) | 4096)),
        vm_disk("vhdx_bat_outside.vhdx"),
        damaged_copy("vdi_dynamic.vdi", 0x200, le32(0x7ffffff0)),
        damaged_copy("vhd_dynamic.vhd", be64_at("vhd_dynamic.vhd", 512 + 16), be32(0x7ffffff0)),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const auto guest = container::open_disk_image(test_env::native_path(path));
        std::vector<std::uint8_t> sector(512);
        std::uint32_t got = 0;
        EXPECT_FALSE(guest->read_at(0, sector.data(), 512, &got));
        EXPECT_EQ(win32::error_disk_corrupt, win32::last_error());
    }
}

#ifdef _WIN32
// A virtual machine that runs holds its disk without sharing: the open says so.
TEST(vm_disk, a_file_locked_by_another_program_is_reported_as_locked) {
    const std::string path = test_env::native_path(vm_disk("vhdx_dynamic.vhdx"));
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::string message = open_error(path);
    CloseHandle(held);
    EXPECT_NE(std::string::npos, message.find("is locked by another program")) << message;
    EXPECT_EQ("(opened)", open_error(path));
}
#endif

}  // namespace
