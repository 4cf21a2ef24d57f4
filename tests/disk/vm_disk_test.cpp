// Virtual machine disks made by qemu-img: every byte of the guest disk equals
// qemu-img's own raw conversion, in every format and variant; damaged containers,
// refused features, loops and missing parents fail with errors naming the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "base/last_error.h"
#include "base/win32_error.h"
#include "disk/container/container_error.h"
#include "disk/container/disk_image.h"
#include "disk/image_device_api.h"
#include "tests/disk/counted_opens.h"
#include "tests/disk/test_images.h"
#include "tests/support/test_env.h"

namespace {

// Gives the path with forward slashes. Tests pass it through native_path before it goes to the
// disk code, while the std::filesystem calls take it as it is.
std::string vm_disk(const std::string& name) { return test_env::tmp_dir() + "/vm_disks/" + name; }

// Reads the whole file in steps that cross cluster, grain and block boundaries
// at odd places, as a file system's reads do.
std::vector<std::uint8_t> read_all(host_file& file, std::uint32_t step) {
    // The buffer takes its length from the file's own size, so callers that compare two disks get
    // a mismatch when the sizes differ.
    std::vector<std::uint8_t> bytes(file.size());
    for (std::uint64_t at = 0; at < bytes.size();) {
        // The last step is clamped to what remains: 250000 bytes read in steps of 100003 give
        // reads of 100003, 100003 and 49994. An empty file makes no read at all.
        const std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, bytes.size() - at));
        std::uint32_t got = 0;
        // Because the length never reaches past the end, a short count is as much a failure as a
        // refused read. The empty vector returned then could equal another failed one, so it is
        // the ADD_FAILURE that makes the test fail.
        if (!file.read_at(at, bytes.data() + at, want, &got) || got != want) {
            ADD_FAILURE() << "read at " << at << " failed, last error " << win32::last_error();
            return {};
        }
        at += got;
    }
    return bytes;
}

// Turns the outcome of an open into text, so that tests can compare failures and success alike.
// The opened image is dropped at once. An exception not derived from std::exception passes through
// to the test framework.
std::string open_error(const std::string& path) {
    try {
        container::open_disk_image(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    // A marker that matches none of the messages expected from failed opens, so an image that
    // opens by mistake fails those checks as well.
    return "(opened)";
}

// One row of the table below. The kind must equal the text of the opened image in full, not just
// begin it.
struct variant {
    const char* file;
    const char* kind;
    const char* allowed = nullptr;  // the parent outside the image's folder the user allows
};

// Names are relative to the vm_disks folder. A new row also needs a file of the same name with
// ".ref" added, holding the raw bytes of the guest disk.
const variant variants[] = {
    {"qcow2_v3.qcow2", "QCOW2 v3"},
    {"qcow2_v2.qcow2", "QCOW2 v2"},
    {"qcow2_compressed.qcow2", "QCOW2 v3"},
    {"qcow2_extended_l2.qcow2", "QCOW2 v3"},
    {"qcow2_small_clusters.qcow2", "QCOW2 v3"},
    {"qcow2_snapshot.qcow2", "QCOW2 v3"},
    {"chain_base.qcow2", "QCOW2 v3"},
    {"chain_middle.qcow2", "QCOW2 v3 over a backing file"},
    {"top/chain_top.qcow2", "QCOW2 v3 over a backing file", "chain_middle.qcow2"},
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
    {"wide/親フォルダ/上層.qcow2", "QCOW2 v3 over a backing file", "wide/基盤.qcow2"},
};

TEST(vm_disk, every_variant_reads_the_bytes_qemu_img_converts_it_to) {
    for (const variant& v : variants) {
        SCOPED_TRACE(v.file);
        const std::string path = test_env::native_path(vm_disk(v.file));
        std::unique_ptr<host_file> guest;
        container::image_open_options options;
        // One allowed path is enough for chain_top.qcow2, although its chain goes on to
        // chain_base.qcow2: that file lies beside chain_middle.qcow2, the file that names it.
        if (v.allowed) options.allowed_paths.push_back(test_env::native_path(vm_disk(v.allowed)));
        try {
            guest = container::open_disk_image(path, options);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // An image that does not open is recorded and the loop goes on to the next row. The
            // ASSERT checks below differ: they end the whole test.
            continue;
        }
        EXPECT_EQ(v.kind, guest->kind());
        auto reference = host_file::open_read(test_env::native_path(vm_disk(std::string(v.file) + ".ref")));
        ASSERT_TRUE(reference);
        // Checked before any bytes are read, as a different size would make the comparisons below
        // fail without telling why.
        ASSERT_EQ(reference->size(), guest->size());
        const auto expected = read_all(*reference, 1u << 20);
        EXPECT_TRUE(expected == read_all(*guest, 1u << 20));
        // 100003 is 195 * 512 + 163, so the start of each read moves on by 163 bytes within its
        // sector, and reads begin and end in mid sector. The 1 MiB step above covers the aligned
        // case.
        EXPECT_TRUE(expected == read_all(*guest, 100003));
    }
}

// As the console tool runs: the container checked first, then the drive scanned,
// its partitions read, and the drive opened again as a rescan does.
TEST(vm_disk, an_image_and_its_backing_file_open_once_for_the_drive_and_its_partitions) {
    // Declared before the api that uses its opener, so it is destroyed after it.
    counted_opens opens;
    image_device_api api({test_env::native_path(vm_disk("chain_middle.qcow2"))}, program_mode::modern, opens.opener());
    EXPECT_EQ("QCOW2 v3 over a backing file: chain_middle.qcow2, chain_base.qcow2", api.image_kind(0));
    std::vector<std::unique_ptr<physical_disk>> disks;
    // Partition numbers are those of the table's slots, with a gap at 2, while the count checked
    // below is of the partitions present.
    EXPECT_EQ(scan_and_read(api, disks), (std::vector<std::string>{"Harddisk0_Partition1", "Harddisk0_Partition3"}));
    // Opens drive 0 a second time on the same object. If this went back to the files, the counts
    // below would become 2.
    disks.front()->open(drive_number{0});
    EXPECT_EQ(disks.front()->partition_count(), 2);
    // Comparing the whole map also catches a file that should not have been opened at all. The
    // check comes last, so that it covers the kind query, the scan, the partition reads and the
    // reopening.
    EXPECT_EQ(opens.by_name, (std::map<std::string, int>{{"chain_base.qcow2", 1}, {"chain_middle.qcow2", 1}}));
}

// Copy writers read one image from several threads: the formats that let them
// (inflating compressed clusters in parallel) must still give every byte.
TEST(vm_disk, readers_on_several_threads_read_the_same_bytes) {
    for (const char* file : {"qcow2_compressed.qcow2", "qcow2_v3.qcow2", "qcow2_extended_l2.qcow2",
                             "chain_middle.qcow2", "vmdk_stream.vmdk", "vmdk_sparse.vmdk", "vmdk_delta.vmdk"}) {
        SCOPED_TRACE(file);
        // All the readers below share this one object, so the test covers whatever state the image
        // keeps between reads.
        const auto guest = container::open_disk_image(test_env::native_path(vm_disk(file)));
        auto reference = host_file::open_read(test_env::native_path(vm_disk(std::string(file) + ".ref")));
        // Must come before the threads start: an ASSERT returns from the test, and destroying a
        // std::thread that was not joined ends the process.
        ASSERT_TRUE(reference);
        const auto expected = read_all(*reference, 1u << 20);
        std::vector<std::uint8_t> got(expected.size());
        constexpr std::uint32_t step = 100003;
        constexpr unsigned threads = 8;
        // Rounds up, so that a partial piece at the end counts: 250000 bytes give (250000 +
        // 100002) / 100003 = 3 pieces.
        const std::uint64_t pieces = (got.size() + step - 1) / step;
        // One counter for each thread, written by that thread alone and read after the joins, so
        // no lock is needed.
        std::vector<int> failures(threads, 0);
        std::vector<std::thread> readers;
        for (unsigned t = 0; t < threads; ++t)
            readers.emplace_back([&, t] {
                // Half the readers go backwards, so they meet the others in the middle.
                for (std::uint64_t k = 0; k < pieces; ++k) {
                    // Threads with an odd number walk from the last piece down. With 20 pieces,
                    // thread 2 reads 2, 10, 18 and thread 3 reads 19, 11, 3.
                    const std::uint64_t i = t % 2 ? pieces - 1 - k : k;
                    // Piece i belongs to thread i % 8 alone. The writes into the shared buffer
                    // therefore never overlap, and together the threads fill all of it.
                    if (i % threads != t) continue;
                    const std::uint64_t at = i * step;
                    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, got.size() - at));
                    std::uint32_t read = 0;
                    // Neighbouring pieces belong to different threads and mostly meet inside a
                    // cluster or grain, so two threads often need the same one. Failures are
                    // counted here and reported after the joins.
                    if (!guest->read_at(at, got.data() + at, want, &read) || read != want) ++failures[t];
                }
            });
        for (std::thread& reader : readers) reader.join();
        // Shown by thread, which tells a failed or short read apart from a read that succeeded
        // with wrong bytes; the comparison below catches the latter.
        for (unsigned t = 0; t < threads; ++t) EXPECT_EQ(failures[t], 0) << "reader " << t;
        EXPECT_TRUE(expected == got);
    }
}

TEST(vm_disk, raw_images_stay_raw_and_classic_mode_reads_containers_as_files) {
    const std::string raw = test_env::native_path(vm_disk("mbr.raw"));
    const auto guest = container::open_disk_image(raw);
    EXPECT_EQ("", guest->kind());
    // A raw image has no header to take away, so the guest disk is exactly as long as the file.
    EXPECT_EQ(std::filesystem::file_size(vm_disk("mbr.raw")), guest->size());

    const std::string qcow2 = test_env::native_path(vm_disk("qcow2_v3.qcow2"));
    // Two devices over the same file that differ in nothing but the mode, so a difference in what
    // they report comes from the mode.
    image_device_api classic({qcow2}, program_mode::classic);
    image_device_api modern({qcow2}, program_mode::modern);
    EXPECT_EQ("", classic.image_kind(0));
    EXPECT_EQ("QCOW2 v3", modern.image_kind(0));
    std::uint8_t first[4] = {};
    std::uint32_t read = 0;
    const auto handle = classic.create_file("\\\\.\\PhysicalDrive0", 0);
    ASSERT_NE(win32::invalid_handle_value, handle);
    ASSERT_TRUE(classic.read_file(handle, first, 4, &read));
    // Drive 0 starts with the container's own signature, which shows that classic mode hands out
    // the file's bytes and not those of the guest disk.
    EXPECT_EQ(0, std::memcmp(first, "QFI\xfb", 4));
}

// A copy of a fixture with bytes written over it.
std::string damaged_copy(const std::string& source, std::uint64_t offset, const std::string& bytes,
                         std::uint64_t offset2 = 0, const std::string& bytes2 = {}) {
    // The counter keeps copies of one fixture apart. The case tables need this: they build all
    // their copies before the first is opened, and copy_file throws when the target exists.
    static int made = 0;
    const std::string path =
        scratch_path("damaged" + std::to_string(++made) + "_" + std::filesystem::path(source).filename().string());
    std::filesystem::copy_file(vm_disk(source), path);
    write_bytes(path, offset, bytes);
    // The second patch is for formats that keep a spare of a structure, such as the two VHDX
    // headers: damage to one alone would leave the other to be used. Without second bytes, offset2
    // has no effect.
    if (!bytes2.empty()) write_bytes(path, offset2, bytes2);
    return path;
}

// Most significant byte first: be64(4) is seven zero bytes and then 04.
std::string be64(std::uint64_t v) {
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(v >> (56 - 8 * i));
    return s;
}

// Keeps the low half of the eight bytes: be32(40) is 00 00 00 28.
std::string be32(std::uint32_t v) { return be64(v).substr(4); }

// Least significant byte first: le32(0x7fffffff) is ff ff ff 7f.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// The size of the untouched fixture, for patches placed from the end of the file, such as a VHD
// footer in the last 512 bytes.
std::uint64_t size_of(const std::string& file) { return std::filesystem::file_size(vm_disk(file)); }

// A fixture alone in another folder, without the files beside it that it names.
std::string copied_alone(const std::string& file) {
    // The folder part of the fixture's name is dropped, so two fixtures with the same file name
    // would map to the same copy.
    const std::string path = scratch_path("alone_" + std::filesystem::path(file).filename().string());
    std::filesystem::copy_file(vm_disk(file), path);
    return path;
}

// Reads a big-endian number from the original fixture, not from a copy, so that tests can follow
// an offset stored in a header to the structure to be damaged. Bytes past the end of the file
// count as zero.
std::uint64_t be64_at(const std::string& file, std::uint64_t offset) {
    std::ifstream in(vm_disk(file), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    unsigned char b[8] = {};
    in.read(reinterpret_cast<char*>(b), 8);
    std::uint64_t v = 0;
    // Earlier bytes move up as later ones come in: 00 00 00 00 00 03 00 00 becomes 0x30000.
    for (unsigned char c : b) v = v << 8 | c;
    return v;
}

std::string cut_copy(const std::string& source, std::uint64_t size) {
    // The patch writes no bytes; the call is made for its freshly named copy, so the cut never
    // touches the shared fixture.
    const std::string path = damaged_copy(source, 0, {});
    std::filesystem::resize_file(path, size);
    return path;
}

// The message is the start of the expected text, not the whole, since some messages go on with
// paths that depend on the machine. The path is owned, as most rows build theirs while the table
// is made.
struct open_failure {
    const char* name;
    std::string path;  // host path
    const char* message;
};

TEST(vm_disk, damaged_refused_and_broken_chains_fail_to_open_with_the_format_named) {
    // The offsets are those of header fields, and each patch changes as little as its message
    // needs. The zstd row writes a longer run from byte 72, so that its last byte, the compression
    // type, lands at 72 + 8 + 16 + 4 + 4 = 104. Rows for VHDX headers, VHDX region tables and VHD
    // footers damage both copies, since one good copy would do for the open.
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
        // A replayed zero write near 64 TiB does not make a 3.75 GB metadata region fit the file.
        {"log writing far", vm_disk("vhdx_log_far.vhdx"), "VHDX image damaged: a region lies outside the file"},
    };
    for (const open_failure& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = open_error(test_env::native_path(c.path));
        // Position 0 means that the message begins with the expected text, and so names the format
        // first. Finding it further on fails as well.
        EXPECT_EQ(0u, message.find(c.message)) << message;
    }
}

// The flat descriptor fixture with its extent beside it in a folder of its
// own, one text of the descriptor replaced, and the extent file cut to size.
std::string edited_descriptor(const std::string& name, const std::string& from, const std::string& to,
                              std::uint64_t extent_size = 0) {
    const std::string dir = test_env::tmp_dir() + "/disk-scratch/" + name;
    // Clears what an earlier run left, since copy_file below would throw on an existing target.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The copy keeps its name because the descriptor refers to the extent by it.
    std::filesystem::copy_file(vm_disk("split/vmdk_flat-f001.vmdk"), dir + "/vmdk_flat-f001.vmdk");
    // Zero stands for leaving the extent whole, so this helper cannot make an empty one.
    if (extent_size != 0) std::filesystem::resize_file(dir + "/vmdk_flat-f001.vmdk", extent_size);
    std::ifstream in(vm_disk("split/vmdk_flat.vmdk"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    // An ASSERT cannot be used in a function that returns a value, so a missing text is recorded
    // here and the replacement skipped by hand. Only the first occurrence is replaced.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the caller opens the path.
    std::ofstream(dir + "/disk.vmdk", std::ios::binary) << text;
    return dir + "/disk.vmdk";
}

// A container whose signature a flipped byte hid is named as one, and one
// whose extents cover less than the disk it declares is refused by name:
// neither is read as a raw disk or with a silent tail of zeros.
TEST(vm_disk, damaged_signatures_and_short_extents_are_named) {
    // One changed byte leaves the rest of a signature recognisable. In the geometry row, 48 * 16 *
    // 63 = 48384 sectors are declared: the original 49152 cover them, 40960 do not. The last row
    // edits nothing in the descriptor and cuts the extent to 1 MiB, where 49152 * 512 = 25165824
    // bytes are needed.
    const open_failure cases[] = {
        {"VHDX signature", damaged_copy("vhdx_dynamic.vhdx", 7, "x"),
         "This looks like a damaged VHDX: its signature 'vhdxfile' at byte 0 reads 'vhdxfilx'"},
        {"QCOW2 signature", damaged_copy("qcow2_v3.qcow2", 1, "x"),
         "This looks like a damaged QCOW2: its signature 'QFI\\xFB' at byte 0 reads 'QxI\\xFB'"},
        {"VMDK sparse signature", damaged_copy("vmdk_sparse.vmdk", 0, "X"),
         "This looks like a damaged VMDK: its signature 'KDMV' at byte 0 reads 'XDMV'"},
        {"VMDK descriptor signature", damaged_copy("split/vmdk_flat.vmdk", 2, "d"),
         "This looks like a damaged VMDK: its signature '# Disk DescriptorFile' at byte 0 reads '# disk "
         "DescriptorFile'"},
        {"VDI signature", damaged_copy("vdi_dynamic.vdi", 0x41, "\x11"),
         "This looks like a damaged VDI: its signature '\\x7F\\x10\\xDA\\xBE' at byte 64 reads '\\x7F\\x11\\xDA\\xBE'"},
        {"VHD footer signature", damaged_copy("vhd_fixed.vhd", size_of("vhd_fixed.vhd") - 512, "C"),
         "This looks like a damaged VHD: its signature 'conectix' in the last sector reads 'Conectix'"},
        {"VMDK extents short of the geometry", edited_descriptor("short_extents", "RW 49152", "RW 40960"),
         "VMDK image damaged: its extents cover 40960 sectors, less than the 48384 of its geometry (48 cylinders, 16 "
         "heads, 63 sectors)"},
        {"VMDK flat extent file short", edited_descriptor("short_file", "RW 49152", "RW 49152", 1u << 20),
         "VMDK image damaged: the extent 'vmdk_flat-f001.vmdk' holds 1048576 bytes, less than the 25165824 its line "
         "needs"},
    };
    for (const open_failure& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = open_error(test_env::native_path(c.path));
        EXPECT_EQ(0u, message.find(c.message)) << message;
    }
    // The edit alone, with the extent whole and the lines as they were, opens.
    EXPECT_EQ("(opened)", open_error(test_env::native_path(edited_descriptor("unchanged", "RW 49152", "RW 49152"))));
}

// Tables that point outside the file open, then fail the read that needs them.
TEST(vm_disk, tables_pointing_outside_the_file_fail_the_read) {
    const std::uint64_t l1 = be64_at("qcow2_v3.qcow2", 40);
    // The first L1 entry holds flags besides the offset of its L2 table. The mask drops the top 8
    // and the low 9 bits: 0x8000000000040000 gives 0x40000.
    const std::uint64_t l2 = be64_at("qcow2_v3.qcow2", l1) & 0x00fffffffffffe00ull;
    // With no L2 table there, the offset would be 0 and the second case would overwrite the file's
    // header instead of a table entry.
    ASSERT_NE(0u, l2);
    // The first QCOW2 case sends an L1 entry to 1 TiB, the second an L2 entry, and the third
    // points an L1 entry at byte 4096. The VHD case first reads from the dynamic header where the
    // block table starts, then overwrites its first entry.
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
        // The open has to succeed: an exception here fails the test, since this damage is to be
        // reported by the read.
        const auto guest = container::open_disk_image(test_env::native_path(path));
        std::vector<std::uint8_t> sector(512);
        std::uint32_t got = 0;
        // Reads the first sector because the patches above change the first entry of their table,
        // the one that maps the start of the disk.
        EXPECT_FALSE(guest->read_at(0, sector.data(), 512, &got));
        EXPECT_EQ(win32::error_disk_corrupt, win32::last_error());
    }
}

// A copy of a QCOW2 overlay whose backing file is named so (as raw, so that
// nothing but the name matters).
std::string backed_by(const std::string& name) {
    // Byte 8 of the header holds the position of the backing file name and byte 16 its length.
    // Both the name and the length are replaced, as the name has no terminator: "//./pipe/x" needs
    // a length of 10.
    const std::uint64_t at = be64_at("loop_self.qcow2", 8);
    return damaged_copy("loop_self.qcow2", at, name, 16, be32(static_cast<std::uint32_t>(name.size())));
}

TEST(vm_disk, files_an_image_names_outside_its_folder_are_refused_by_name_unless_allowed) {
    const std::string outside = test_env::native_path(vm_disk("mbr.raw"));
    struct named {
        const char* name;
        std::string backing;
        std::string refused;  // the path the message must name
    };
    // The names cover absolute, relative, share and device forms. "x/../../vm_disks/mbr.raw"
    // starts with a folder inside the image's own and still climbs out of it.
    const named cases[] = {
        {"absolute path elsewhere", outside, outside},
        {"parent folder", "../vm_disks/mbr.raw", "../vm_disks/mbr.raw"},
        {"folder and back out", "x/../../vm_disks/mbr.raw", "x/../../vm_disks/mbr.raw"},
        {"network share", "\\\\127.0.0.1\\share\\x.img", "\\\\127.0.0.1\\share\\x.img"},
        {"drive device", "\\\\.\\PhysicalDrive0", "\\\\.\\PhysicalDrive0"},
        {"long device path", "\\\\?\\C:\\x.img", "\\\\?\\C:\\x.img"},
        {"pipe", "//./pipe/x", "//./pipe/x"},
    };
    for (const named& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = open_error(test_env::native_path(backed_by(c.backing)));
        EXPECT_EQ(0u, message.find("QCOW2 image: its parent image '")) << message;
        std::string as_opened = c.refused;
#ifndef _WIN32
        // Outside Windows the message shows the name with forward slashes, so \\.\PhysicalDrive0
        // is looked for as //./PhysicalDrive0.
        std::replace(as_opened.begin(), as_opened.end(), '\\', '/');
#endif
        // The closing quote and space pin the end of the path, while its start is left open: a
        // relative name may be shown with a folder in front.
        EXPECT_NE(std::string::npos, message.find(as_opened + "' ")) << message;
        EXPECT_NE(std::string::npos, message.find("not opened")) << message;
    }

    // The path the refusal names, once allowed, opens; the listing names it.
    const std::string top = test_env::native_path(vm_disk("top/chain_top.qcow2"));
    // The path comes from the exception, not from the test, which shows that the reported form can
    // be given back as an allowed path unchanged.
    std::string refused;
    try {
        container::open_disk_image(top);
    } catch (const container::refused_image_path& e) {
        refused = e.path();
    }
    // Still empty if the image opened without being refused; going on would then prove nothing
    // about the allowance.
    ASSERT_FALSE(refused.empty());
    std::vector<std::string> files;
    const auto guest = container::open_disk_image(top, {{refused}}, &files);
    EXPECT_EQ("QCOW2 v3 over a backing file", guest->kind());
    // The list holds the files opened besides the top one. Two are expected although one was
    // allowed, as chain_base.qcow2 lies beside the allowed chain_middle.qcow2.
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ("QCOW2 v3 over a backing file: chain_top.qcow2, ../chain_middle.qcow2, ../chain_base.qcow2",
              container::container_text(guest->kind(), top, files));
}

TEST(vm_disk, names_inside_the_folder_still_open_and_the_listing_names_every_file_read) {
    // An image opened by a share's or device's form of its path keeps the files beside it.
#ifdef _WIN32
    const std::string beside = "\\\\?\\" + test_env::native_path(vm_disk("over_raw.qcow2"));
#else
    // The extra slash gives the path the look of a network share, a form refused above as a
    // backing name. Here it is the user's own path, so the backing file in the same folder has to
    // open.
    const std::string beside = "/" + vm_disk("over_raw.qcow2");
#endif
    EXPECT_EQ("QCOW2 v3 over a backing file", container::open_disk_image(beside)->kind());

    std::vector<std::string> files;
    const std::string flat = test_env::native_path(vm_disk("split/vmdk_flat.vmdk"));
    const auto guest = container::open_disk_image(flat, {}, &files);
    ASSERT_FALSE(files.empty());
    const std::string text = container::container_text(guest->kind(), flat, files);
    // Compared as a beginning only, so further extents may follow the first in the listing.
    EXPECT_EQ(0u, text.find("twoGbMaxExtentFlat VMDK: vmdk_flat.vmdk, vmdk_flat-f001.vmdk")) << text;
    // The same list is used again, and the extent names of the VMDK must not show up in the next
    // text.
    files.clear();
    const std::string plain = test_env::native_path(vm_disk("vhdx_dynamic.vhdx"));
    // An image that reads no other file is described by its kind alone, with no list of names.
    EXPECT_EQ("dynamic VHDX",
              container::container_text(container::open_disk_image(plain, {}, &files)->kind(), plain, files));
}

#ifndef _WIN32
// A FIFO would make the open wait for a writer; a link inside the folder may
// lead out of it.
TEST(vm_disk, a_fifo_or_a_link_out_of_the_folder_is_never_read) {
    const std::string fifo = scratch_path("parent.fifo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // The patched overlay is made in the same scratch folder as the FIFO, so the bare name leads
    // to it and the location gives no reason to refuse.
    std::string message = open_error(backed_by("parent.fifo"));
    EXPECT_NE(std::string::npos, message.find("parent.fifo' is no regular file")) << message;

    const std::string link = scratch_path("parent.link");
    // The link's own name lies inside the folder and its target is a readable raw image, so the
    // refusal below has to come from where the link leads.
    std::filesystem::create_symlink(vm_disk("mbr.raw"), link);
    message = open_error(backed_by("parent.link"));
    EXPECT_NE(std::string::npos, message.find("parent.link' lies outside the image's folder")) << message;
}
#endif

// Table sizes from a hostile header: checked in 64 bits against the file's real
// size and against the memory one image's tables may take, before anything is
// made. Each file is sparse: a few KiB on disk.
TEST(vm_disk, tables_larger_than_memory_allows_are_refused_before_they_are_read) {
    const std::uint64_t four_gib = 4ull << 30;
    // A 4 GiB L1 table: 2^29 entries of 512 MiB each.
    const std::string qcow2 =
        damaged_copy("qcow2_v3.qcow2", 24, be64(1ull << 58) + be32(0) + be32(1u << 29) + be64(1u << 20));
    // The patch above declares a disk of 2^58 bytes, which 2^29 entries of 512 MiB cover exactly,
    // and a table at 1 MiB. With 4 GiB + 2 MiB the file holds the whole table, so neither the "too
    // small" nor the "past the end" check can refuse it before the memory limit does.
    std::filesystem::resize_file(qcow2, four_gib + (2u << 20));
    // A 4 GiB grain directory: one grain table of one 4 KiB grain for each entry.
    const std::string vmdk =
        damaged_copy("vmdk_sparse.vmdk", 12, std::string("\0\0\0\0\2\0\0\0", 8) + std::string("\x08\0\0\0\0\0\0\0", 8),
                     44, le32(1) + std::string(8, '\0') + std::string("\x00\x08\0\0\0\0\0\0", 8));
    // The patch above declares 2^33 sectors in grains of 8 with one entry to a grain table: 2^30
    // directory entries of 4 bytes are 4 GiB, starting at sector 2048, or 1 MiB. The explicit
    // lengths are needed because those literals contain zero bytes, at which a std::string would
    // otherwise stop.
    std::filesystem::resize_file(vmdk, four_gib + (2u << 20));
    for (const std::string& path : {qcow2, vmdk}) {
        SCOPED_TRACE(path);
        const std::string message = open_error(test_env::native_path(path));
        EXPECT_NE(std::string::npos, message.find("image not read: its ")) << message;
        EXPECT_NE(std::string::npos, message.find("would take more than 512 MiB")) << message;
    }
}

// A descriptor that lists one sparse extent many times keeps its tables once;
// spelt a new way each time, the copies pass the budget and are refused.
TEST(vm_disk, a_sparse_extent_listed_many_times_is_one_table) {
    // A 64 MiB grain directory in an 80 MiB sparse file.
    const std::string big =
        damaged_copy("vmdk_sparse.vmdk", 12,
                     be64(0).substr(0, 3) + std::string("\x08", 1) + std::string(4, '\0') + le32(8) + le32(0), 44,
                     le32(1) + std::string(8, '\0') + le32(2048) + le32(0));
    // The header declares 2^27 sectors: 2^24 grains of 8 sectors, one directory entry of 4 bytes
    // for each, make 64 MiB. The directory starts at 1 MiB and ends at 65 MiB, so it fits the
    // file.
    std::filesystem::resize_file(big, 80u << 20);
    const std::string name = std::filesystem::path(big).filename().string();
    std::string same = "# Disk DescriptorFile\ncreateType=\"twoGbMaxExtentSparse\"\n";
    std::string spelt = same;
    for (int i = 0; i < 100; ++i) {
        same += "RW 2048 SPARSE \"" + name + "\"\n";
        std::string dots;
        // Line i gets i + 1 times "./", which makes a hundred different spellings of one path.
        for (int k = 0; k <= i; ++k) dots += "./";
        spelt += "RW 2048 SPARSE \"" + dots + name + "\"\n";
    }
    // The stream is closed before the path is returned. Both descriptors go to the scratch folder,
    // where the extent they name without a folder lies.
    const auto descriptor_file = [](const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        return test_env::native_path(file);
    };
    // Counted once per line, the tables would take 100 * 64 = 6400 MiB, so this opens only if the
    // lines share one.
    const auto guest = container::open_disk_image(descriptor_file(scratch_path("listed_often.vmdk"), same));
    EXPECT_EQ(100u * 2048 * 512, guest->size());
    // Filled with ones so that the zeros expected below must come from the read.
    std::vector<std::uint8_t> sector(512, 0xff);
    std::uint32_t got = 0;
    // 99 MiB is the start of the hundredth extent, since each line covers 2048 sectors, or 1 MiB.
    // Its directory entries are zero, so no grain is stored and the sector reads as zeros.
    EXPECT_TRUE(guest->read_at(99u << 20, sector.data(), 512, &got));
    EXPECT_EQ(std::vector<std::uint8_t>(512), sector);
    const std::string message = open_error(descriptor_file(scratch_path("spelt_often.vmdk"), spelt));
    // Eight directories of 64 MiB reach 512 MiB, so a ninth copy is past the limit well before the
    // hundred lines are done.
    EXPECT_EQ(0u, message.find("VMDK image not read: its grain directory would take more than 512 MiB")) << message;
}

#ifdef _WIN32
// A virtual machine that runs holds its disk without sharing: the open says so.
TEST(vm_disk, a_file_locked_by_another_program_is_reported_as_locked) {
    const std::string path = test_env::native_path(vm_disk("vhdx_dynamic.vhdx"));
    // A share mode of 0 makes other opens of the file fail for as long as this handle is held.
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::string message = open_error(path);
    // Released before the checks, so the handle is closed whatever they find, and before the
    // second open, which would fail otherwise.
    CloseHandle(held);
    EXPECT_NE(std::string::npos, message.find("is locked by another program")) << message;
    // The same path opens once the handle is gone, which shows that the lock alone caused the
    // failure above.
    EXPECT_EQ("(opened)", open_error(path));
}
#endif

}  // namespace
