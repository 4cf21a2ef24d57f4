// table_budget: the memory the whole tables of one image and its parents and
// extents may take together (L1 tables, grain directories). Each is checked
// against the file's real size first; the budget stops many of them, each
// plausible alone, from adding up to more than a reader should hold.
#pragma once
#include <cstdint>
#include <string>

namespace container {

class table_budget {
public:
    static constexpr std::uint64_t default_limit = 512ull << 20;

    explicit table_budget(std::uint64_t limit = default_limit) : limit_(limit) {}

    // Takes bytes for a table, or refuses the image (naming the format and the
    // table) when they would pass the limit.
    void take(const std::string& format, const char* what, std::uint64_t bytes);

private:
    std::uint64_t limit_;
    std::uint64_t taken_ = 0;
};

}  // namespace container
