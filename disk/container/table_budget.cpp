/*
 * Keeps a running total of table bytes and refuses the request that would pass the limit, leaving
 * the total unchanged.
 */
#include "disk/container/table_budget.h"

#include "disk/container/container_error.h"

namespace container {

void table_budget::take(const std::string& format, const char* what, std::uint64_t bytes) {
    // taken_ never exceeds limit_, so this subtraction cannot wrap, whereas taken_ + bytes could.
    if (bytes > limit_ - taken_)
        throw_refused(format, std::string("its ") + what + " would take more than " + std::to_string(limit_ >> 20) +
                                  " MiB of memory with the image's other tables");
    taken_ += bytes;
}

}  // namespace container
