// file_queue: the files with targets made that a copy's writers take in turn,
// a few at a time, at most a few of them waiting, so that a copy holds few open
// targets at a time.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "copy/target_file.h"
#include "volume/item_id.h"
#include "volume/volume_file.h"

// A file whose target is made, not yet written; its reader is opened by the
// writer that takes it.
struct pending_file {
    std::size_t position = 0;  // in the job's list
    std::int32_t partition_index = 0;
    item_id id;
    std::string target_file_path;
    std::string source_name;
    std::unique_ptr<volume_file> reader;
    target_file handle;
    std::int64_t mtime = 0;
    // The writer makes the target, as a new file; until then there is no handle.
    bool make_target = false;
};

// Files handed to a writer at once: one wake-up of a writer for several small
// files, rather than one for each.
using file_batch = std::vector<pending_file>;

class file_queue {
public:
    explicit file_queue(std::size_t capacity) : capacity_(capacity) {}

    // Waits while the queue is full. False, with the files left with the
    // caller, once the queue is stopped.
    bool push(file_batch& files) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || batches_.size() < capacity_; });
        if (stopped_) return false;
        batches_.push_back(std::move(files));
        files.clear();
        filled_.notify_one();
        return true;
    }

    // Waits for files. False once the queue is closed and empty, or stopped.
    bool pop(file_batch& files) {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return stopped_ || closed_ || !batches_.empty(); });
        if (stopped_ || batches_.empty()) return false;
        files = std::move(batches_.front());
        batches_.pop_front();
        ++busy_;
        room_.notify_one();
        return true;
    }

    // The writer is done with the files it took last.
    void finished() {
        std::lock_guard lock(mutex_);
        --busy_;
        if (busy_ == 0 && batches_.empty()) idle_.notify_all();
    }

    // Waits until every file handed in is finished, or the queue is stopped.
    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return stopped_ || (busy_ == 0 && batches_.empty()); });
    }

    // No file comes any more: the writers finish what is queued.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        filled_.notify_all();
    }

    // The copy ends: nobody waits any more, and what is queued stays for take_rest.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        filled_.notify_all();
        room_.notify_all();
        idle_.notify_all();
    }

    // The files no writer took, once the writers are gone.
    std::deque<file_batch> take_rest() {
        std::lock_guard lock(mutex_);
        return std::exchange(batches_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable filled_;
    std::condition_variable room_;
    std::condition_variable idle_;
    std::deque<file_batch> batches_;
    std::size_t capacity_;
    std::size_t busy_ = 0;  // batches taken and not finished
    bool closed_ = false;
    bool stopped_ = false;
};
