// directory_name_match: how a name looked up in a directory is matched against
// the names the directory holds, as Linux matches it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ext2/inode_image.h"

class ext2_volume;

enum class name_match { none, folded, exact };

// Byte for byte in most directories. In a casefold directory (the inode flag, on
// a volume with the casefold feature and the utf8-12.1 encoding) a name also
// matches one that is equal to it after casefolding (ext2/casefold_name.h);
// bytes that are not UTF-8 match only themselves, and in strict mode a name
// looked up that is not UTF-8 matches nothing, as Linux refuses to look it up.
// Classic volumes read no features, so they always match byte for byte.
class directory_name_match {
public:
    directory_name_match(const ext2_volume& volume, const inode_image& directory, std::string wanted);

    name_match operator()(std::string_view stored) const;

    // Whether the directory compares names without regard to case.
    bool folds() const noexcept { return folds_; }

private:
    std::string wanted_;
    bool folds_ = false;
    bool refused_ = false;
    std::optional<std::u32string> wanted_key_;
};
