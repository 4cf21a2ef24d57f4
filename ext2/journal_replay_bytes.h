// journal_replay_bytes: a partition's bytes with its replayed journal blocks
// laid over them, the layer a volume that needs recovery puts under its cache.
#pragma once
#include <memory>

#include "disk/partition_bytes.h"
#include "ext2/journal_overlay.h"

class journal_replay_bytes : public partition_bytes {
public:
    journal_replay_bytes(std::unique_ptr<partition_bytes> under, std::unique_ptr<journal_overlay> overlay);

    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return under_->size(); }
    std::uint32_t sector_size() const override { return under_->sector_size(); }

private:
    std::unique_ptr<partition_bytes> under_;
    std::unique_ptr<journal_overlay> overlay_;
};
