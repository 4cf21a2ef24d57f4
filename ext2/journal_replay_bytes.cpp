/*
 * Serves reads in two steps: the underlying bytes fill the buffer, then the overlay replaces the
 * parts that the journal holds newer. Copies are fetched from under_ directly, not through this
 * read, so they are not themselves overlaid.
 */
#include "ext2/journal_replay_bytes.h"

journal_replay_bytes::journal_replay_bytes(std::unique_ptr<partition_bytes> under,
                                           std::unique_ptr<journal_overlay> overlay)
    : under_(std::move(under)), overlay_(std::move(overlay)) {}

bool journal_replay_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (!under_->read(offset, buffer, length)) return false;
    return overlay_->lay_over(offset, static_cast<std::uint8_t*>(buffer), length,
                              [this](std::int64_t at, void* copy, std::uint32_t n) {
                                  // The source is asked only for ranges inside it.
                                  return at >= 0 && at + n <= under_->size() && under_->read(at, copy, n);
                              });
}
