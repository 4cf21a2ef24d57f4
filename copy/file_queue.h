// file_queue: the opened files a copy's writers take in turn, at most a few
// waiting, so that a copy holds few open targets at a time.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "copy/target_file.h"
#include "ext2/ext2_file_reader.h"

// A file whose target is made, not yet written; its reader is opened by the
// writer that takes it.
struct pending_file {
    std::size_t position = 0;  // in the job's list
    std::int32_t partition_index = 0;
    std::uint32_t inode_number = 0;
    std::string target_file_path;
    std::string source_name;
    std::unique_ptr<ext2_file_reader> reader;
    target_file handle;
    std::int64_t mtime = 0;
};

class file_queue {
public:
    explicit file_queue(std::size_t capacity) : capacity_(capacity) {}

    // Waits while the queue is full. False, with the file left with the
    // caller, once the queue is stopped.
    bool push(pending_file& file) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || files_.size() < capacity_; });
        if (stopped_) return false;
        files_.push_back(std::move(file));
        filled_.notify_one();
        return true;
    }

    // Waits for a file. False once the queue is closed and empty, or stopped.
    bool pop(pending_file& file) {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return stopped_ || closed_ || !files_.empty(); });
        if (stopped_ || files_.empty()) return false;
        file = std::move(files_.front());
        files_.pop_front();
        ++busy_;
        room_.notify_one();
        return true;
    }

    // The writer is done with the file it took last.
    void finished() {
        std::lock_guard lock(mutex_);
        --busy_;
        if (busy_ == 0 && files_.empty()) idle_.notify_all();
    }

    // Waits until every file handed in is finished, or the queue is stopped.
    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return stopped_ || (busy_ == 0 && files_.empty()); });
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
    std::deque<pending_file> take_rest() {
        std::lock_guard lock(mutex_);
        return std::exchange(files_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable filled_;
    std::condition_variable room_;
    std::condition_variable idle_;
    std::deque<pending_file> files_;
    std::size_t capacity_;
    std::size_t busy_ = 0;  // files taken and not finished
    bool closed_ = false;
    bool stopped_ = false;
};
