// folder_count: what a folder holds, counted on a thread of its own while the
// window goes on: its files, folders and their bytes, all the way down, as a
// folder's property page shows them while they grow.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "volume/item_id.h"

class mounted_volume;

struct folder_tally {
    std::uint64_t files = 0;    // every item that is not a folder
    std::uint64_t folders = 0;  // below the folder, itself not counted
    std::uint64_t bytes = 0;    // the files' sizes (regular files and links)
    bool done = false;
    // Some folder could not be read; the counts are of the rest.
    bool incomplete = false;
};

class folder_count {
public:
    // Starts counting at once; the volume must outlive the count. The count
    // stops, and its thread ends, when the object goes.
    folder_count(mounted_volume& volume, item_id folder);
    ~folder_count();
    folder_count(const folder_count&) = delete;
    folder_count& operator=(const folder_count&) = delete;

    // The counts so far.
    folder_tally tally() const noexcept;

private:
    void count(std::stop_token stop, mounted_volume& volume, item_id folder);

    std::atomic<std::uint64_t> files_{0};
    std::atomic<std::uint64_t> folders_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> incomplete_{false};
    std::jthread worker_;
};
