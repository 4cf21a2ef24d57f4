// tree_listing: the listing reference_listing.py makes of a kernel mount, made
// by our reader of the same volume, so that the two compare line for line.
#pragma once
#include <cstddef>
#include <string>

class xfs_volume;

struct listing_limits {
    std::size_t items = 100000;
    std::size_t depth = 64;
    std::uint64_t bytes_per_file = UINT64_MAX;
};

// Throws what the reader throws.
std::string tree_listing(xfs_volume& volume, const listing_limits& limits = {});
