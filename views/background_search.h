// background_search: a tree_search on a thread of its own, for a window that
// must stay responsive: what it finds waits in batches that the window takes
// when it is told to, and it stops as soon as it is asked or destroyed.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "views/name_pattern.h"
#include "volume/item_id.h"
#include "volume/volume_item.h"

class mounted_volume;

struct found_item {
    volume_item item;
    // The item path of the folder that holds it, without a last '/'.
    std::string folder;
};

// What the search did since the last take.
struct search_batch {
    std::vector<found_item> found;
    // Folders that could not be read, each with the reader's reason; skipped.
    std::vector<std::pair<std::string, std::string>> unreadable;
    // Items looked at so far, in all.
    std::uint64_t searched = 0;
    // Nothing more comes: the search ended or was stopped.
    bool finished = false;
    // More found items wait already: the taker takes them when it can (the
    // search does not wake it for them).
    bool more = false;
};

class background_search {
public:
    // Starts searching below `first` of `volume`, which must outlive the
    // search. `wake` is called on the search's thread when a batch waits and
    // the one before was taken (so a window posts itself one message at a
    // time), and once at the end.
    background_search(mounted_volume& volume, item_id first, std::string first_path, name_pattern pattern,
                      std::function<void()> wake);
    // Stops the search and waits for its thread.
    ~background_search();
    background_search(const background_search&) = delete;
    background_search& operator=(const background_search&) = delete;

    // Ends the search at the next item it looks at; nothing more is found after it returns.
    void stop();
    // What waits, at most `most` found items of it, which are no longer kept here.
    search_batch take(std::size_t most = SIZE_MAX);

private:
    void run(mounted_volume& volume, item_id first, const std::string& first_path, const name_pattern& pattern);
    // Hands the found items over; wakes the window when it took the last batch.
    void hand_over(bool finished);

    std::function<void()> wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> searched_{0};
    // The search thread's own batch, handed over in pieces.
    std::vector<found_item> gathering_;
    std::vector<std::pair<std::string, std::string>> gathering_unreadable_;
    std::mutex lock_;
    search_batch waiting_;
    bool taken_ = true;
    std::thread thread_;
};
