// settled_entries: which entries of a copy's list need nothing more of it
// (done, or in the report), marked by the job's thread and its writers
// without a lock, one bit each.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class settled_entries {
public:
    // None settled. Not while writers mark.
    void reset(std::size_t count) {
        words_ = std::make_unique<std::atomic<std::uint64_t>[]>(word_count(count));
        count_ = count;
    }

    // Past the count, only before the writers run: the set grows to count.
    // True when the entry was not marked before.
    bool mark(std::size_t i, std::size_t count) {
        if (i >= count_) grow(count);
        if (i >= count_) return false;
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        return (words_[i / 64].fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
    }

    bool marked(std::size_t i) const {
        return i < count_ && (words_[i / 64].load(std::memory_order_relaxed) >> (i % 64) & 1) != 0;
    }

private:
    static std::size_t word_count(std::size_t count) { return (count + 63) / 64; }

    void grow(std::size_t count) {
        if (count <= count_) return;
        auto words = std::make_unique<std::atomic<std::uint64_t>[]>(word_count(count));
        for (std::size_t w = 0; w < word_count(count_); ++w) words[w].store(words_[w].load(std::memory_order_relaxed));
        words_ = std::move(words);
        count_ = count;
    }

    std::unique_ptr<std::atomic<std::uint64_t>[]> words_;
    std::size_t count_ = 0;
};
