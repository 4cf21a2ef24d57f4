// writer_pool: the writers' threads and the batches handed to them.
#include "copy/writer_pool.h"

#include "copy/worker_thread.h"
#include "volume/page_aligned_buffer.h"

namespace {

// A batch goes to the writers at this many files, files with their targets
// open, or bytes, whichever comes first: the open ones bound the handles a
// copy holds (the queue's batches and those the writers hold), the others
// the wake-ups of writers that make their targets themselves.
constexpr std::size_t files_per_batch = 64;
constexpr std::size_t open_targets_per_batch = 16;
constexpr std::uint64_t bytes_per_batch = 1 << 20;

}  // namespace

class writer_pool::writer_thread final : public worker_thread {
public:
    writer_thread(file_writer& writer, file_queue& queue, int priority)
        : writer_(writer), queue_(queue), priority_(priority) {}
    ~writer_thread() override { wait(0); }

protected:
    std::uint32_t run() override {
        set_priority(priority_);
        file_batch files;
        while (queue_.pop(files)) {
            for (pending_file& file : files) {
                writer_.write(file, buffer_.data());
                file = pending_file{};
            }
            files.clear();
            queue_.finished();
        }
        return 0;
    }

private:
    file_writer& writer_;
    file_queue& queue_;
    int priority_;
    page_aligned_buffer buffer_{writer_chunk_size};
};

writer_pool::writer_pool(file_writer& writer) : writer_(writer) {}

writer_pool::~writer_pool() {
    queue_.stop();
    threads_.clear();
}

bool writer_pool::start(unsigned count, int priority) {
    for (unsigned i = 0; i < count; ++i) {
        auto thread = std::make_unique<writer_thread>(writer_, queue_, priority);
        if (!thread->start()) break;
        threads_.push_back(std::move(thread));
    }
    return running();
}

bool writer_pool::add(pending_file file, std::uint64_t size) {
    batch_bytes_ += size;
    if (file.handle.is_open()) ++batch_open_targets_;
    batch_.push_back(std::move(file));
    if (batch_.size() < files_per_batch && batch_open_targets_ < open_targets_per_batch &&
        batch_bytes_ < bytes_per_batch)
        return true;
    return hand_over_batch();
}

bool writer_pool::hand_over_batch() {
    batch_bytes_ = 0;
    batch_open_targets_ = 0;
    if (batch_.empty()) return true;
    // The copy ends: what would go to the writers is not reached.
    if (ending() || !queue_.push(batch_)) {
        discard(batch_);
        return false;
    }
    return true;
}

void writer_pool::wait_written() {
    hand_over_batch();
    queue_.wait_idle();
}

void writer_pool::finish() {
    hand_over_batch();
    queue_.close();
    for (auto& thread : threads_) thread->wait(0);
    threads_.clear();
    for (file_batch& files : queue_.take_rest()) discard(files);
}

void writer_pool::discard(file_batch& files) {
    for (pending_file& file : files) writer_.discard(file);
    files.clear();
}

void writer_pool::interrupt() { queue_.stop(); }

void writer_pool::end() {
    ending_.store(true, std::memory_order_release);
    queue_.stop();
}
