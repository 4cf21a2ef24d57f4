// The search box's search, on its own thread, over volumes mke2fs made from a
// tree: the same items as find -iname on the read-only mount, a damaged folder
// skipped and named, and a stop that ends a search of 200,000 names early.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "tests/support/test_env.h"
#include "views/background_search.h"
#include "views/file_system_mounts.h"
#include "volume/mounted_volume.h"

namespace {

std::string search_file(const std::string& name) { return test_env::fixture_file("views_search", name); }

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(search_file(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A bare volume image opened as the window opens it.
class opened_volume {
public:
    explicit opened_volume(const std::string& image)
        : api_({search_file(image)}, program_mode::modern),
          disk_(api_, file_system_mounts(program_mode::modern).factory(), program_mode::modern) {
        if (!disk_.open(drive_number{0}) || disk_.partition_count() != 1) throw std::runtime_error("not opened");
        volume_ = volume_of(disk_.partition(0));
        if (!volume_) throw std::runtime_error("not mounted");
    }
    mounted_volume& volume() { return *volume_; }

private:
    image_device_api api_;
    physical_disk disk_;
    mounted_volume* volume_ = nullptr;
};

// The search's wake-ups as a window sees them: one at a time, waited for.
class woken {
public:
    std::function<void()> wake() {
        return [this] {
            std::lock_guard hold(lock_);
            ++count_;
            changed_.notify_all();
        };
    }
    void wait_past(int seen) {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [&] { return count_ > seen; });
    }
    int count() {
        std::lock_guard hold(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

struct search_result {
    std::vector<std::string> paths;
    std::vector<std::pair<std::string, std::string>> unreadable;
    std::uint64_t searched = 0;
    bool waits = true;
};

// Takes batches as the window does, a few items at a time, waiting for a
// wake-up whenever nothing more waits, until the last.
search_result run_to_end(mounted_volume& volume, const std::string& words) {
    woken wakes;
    background_search search(volume, volume.root().id, "vol", name_pattern(words), wakes.wake());
    search_result result;
    for (int seen = 0;;) {
        if (result.waits) {
            wakes.wait_past(seen);
            seen = wakes.count();
        }
        search_batch batch = search.take(3);
        EXPECT_LE(batch.found.size(), 3u);
        result.waits = !batch.more;
        for (const found_item& f : batch.found) {
            EXPECT_EQ(f.folder.rfind("vol", 0), 0u) << f.folder;
            const std::string inside = f.folder.size() > 3 ? f.folder.substr(4) + '/' : std::string();
            result.paths.push_back(inside + f.item.name);
        }
        result.unreadable.insert(result.unreadable.end(), batch.unreadable.begin(), batch.unreadable.end());
        result.searched = batch.searched;
        if (batch.finished) break;
    }
    std::sort(result.paths.begin(), result.paths.end());
    return result;
}

TEST(background_search, finds_what_find_iname_finds_on_the_read_only_mount) {
    struct row {
        const char* words;
        const char* found;
    };
    opened_volume opened("search.img");
    for (const row& r : {row{"report", "report_found.txt"}, row{"img_00?5.jpg", "wildcard_found.txt"},
                         row{"*.txt REPORT", "two_words_found.txt"}}) {
        SCOPED_TRACE(r.words);
        const search_result result = run_to_end(opened.volume(), r.words);
        EXPECT_EQ(result.paths, lines_of(r.found));
        EXPECT_TRUE(result.unreadable.empty());
        EXPECT_EQ(std::to_string(result.searched), lines_of("search_count.txt").at(0));
    }
}

TEST(background_search, a_damaged_folder_is_named_once_and_the_rest_still_searched) {
    opened_volume opened("damaged.img");
    const search_result result = run_to_end(opened.volume(), "report");
    std::vector<std::string> expected = lines_of("report_found.txt");
    std::erase(expected, "srv/damaged/report_inside.txt");
    EXPECT_EQ(result.paths, expected);
    ASSERT_EQ(result.unreadable.size(), 1u);
    EXPECT_EQ(result.unreadable[0].first, "vol/srv/damaged");
    EXPECT_FALSE(result.unreadable[0].second.empty());
}

TEST(background_search, a_stop_ends_the_search_early_and_nothing_is_found_after_it) {
    opened_volume opened("big.img");
    woken wakes;
    background_search search(opened.volume(), opened.volume().root().id, "big", name_pattern("f0"), wakes.wake());
    wakes.wait_past(0);
    const search_batch first = search.take();
    ASSERT_FALSE(first.finished);
    ASSERT_FALSE(first.found.empty());
    search.stop();
    // Whatever was gathered until the stop is dropped; the end still comes.
    for (int seen = wakes.count();; seen = wakes.count()) {
        const search_batch batch = search.take();
        EXPECT_TRUE(batch.found.empty());
        if (batch.finished) {
            EXPECT_LT(batch.searched, 200000u) << "the search went on to the end";
            break;
        }
        wakes.wait_past(seen);
    }
}

}  // namespace
