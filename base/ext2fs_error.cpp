/*
 * Composes the error's full text on the first call and keeps it, falling back to the bare message
 * if composing throws.
 */
#include "base/ext2fs_error.h"

namespace ext2fs {

const char* ext2fs_error::what() const noexcept {
    if (full_text_.empty()) {
        try {
            full_text_ = std::string(std::runtime_error::what()) + ", may be your filesystem corrupt.";
        } catch (...) {
            return std::runtime_error::what();
        }
    }
    return full_text_.c_str();
}

}  // namespace ext2fs
