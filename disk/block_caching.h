// block_caching: whether whole-block reads go through the partition's block cache.
#pragma once

enum class block_caching { off, on };
