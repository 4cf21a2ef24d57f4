// The damaged-table corpus: every image of tests/data/gpt-corpus decoded, and
// opened as a drive in modern mode, with the outcome expected.tsv gives for it.
// Inputs the fuzz target found troublesome stay here as images.
#include <gtest/gtest.h>

#include <string>

#include "disk/gpt_layout.h"
#include "disk/image_device_api.h"
#include "disk/mbr_layout.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "tests/disk/test_images.h"
#include "tests/support/corpus_check.h"
#include "tests/support/test_env.h"

namespace {

std::string corpus_dir() { return test_env::data_dir() + "/gpt-corpus/"; }

// "gpt backup; entries 1:34-41 2:42-49; linux 1 2; faults <text> | <text>"
std::string summary_of(const std::string& path) {
    std::string summary;
    auto file = host_file::open_read(path);
    if (!file) return "cannot open";
    if (!has_protective_mbr(*file)) {
        summary = "mbr";
    } else {
        const gpt_layout table = read_gpt_layout(*file);
        summary = !table.found ? "gpt none" : table.from_backup ? "gpt backup" : "gpt primary";
        summary += "; entries";
        for (const gpt_partition& p : table.partitions)
            summary += " " + std::to_string(p.number) + ":" + std::to_string(p.entry.first_lba) + "-" +
                       std::to_string(p.entry.last_lba);
        summary += "; faults";
        for (std::size_t i = 0; i < table.faults.size(); ++i) summary += (i ? " | " : " ") + table.faults[i];
    }

    image_device_api api({path});
    {
        physical_disk disk(api, mount_nothing, program_mode::modern);
        disk.open(drive_number{0});
        summary += "; linux";
        for (int i = 0; i < disk.partition_count(); ++i) summary += " " + std::to_string(disk.partition(i).number());
    }
    if (api.open_handle_count() != 0) summary += "; handles left open";
    return summary;
}

TEST(damaged_gpt_corpus, every_image_ends_as_expected) { expect_corpus_outcomes(corpus_dir(), 16, summary_of); }

}  // namespace
