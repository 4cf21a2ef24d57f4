/*
 * Decides once, at construction, whether the directory folds case and what the wanted name's key
 * is, so that each stored name costs a byte comparison and at most one key.
 */
#include "ext2/directory_name_match.h"

#include "ext2/casefold_name.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"

directory_name_match::directory_name_match(const ext2_volume& volume, const inode_image& directory, std::string wanted)
    : wanted_(std::move(wanted)) {
    // An unknown encoding is one Linux will not mount: names are left as bytes.
    folds_ = volume.features().has_incompat(feature::casefold) &&
             sb_encoding(volume.superblock()) == encoding_utf8_12_1 &&
             (inode_flags(directory) & inode_flag::casefold) != 0;
    if (!folds_) return;
    wanted_key_ = casefold_key(wanted_);
    // Outside strict mode a name without a key can still match its own bytes.
    refused_ = !wanted_key_ && (sb_encoding_flags(volume.superblock()) & encoding_strict_mode) != 0;
}

name_match directory_name_match::operator()(std::string_view stored) const {
    if (refused_) return name_match::none;
    // Tested before folding, so identical bytes report exact even in a folding directory.
    if (stored == wanted_) return name_match::exact;
    if (!wanted_key_) return name_match::none;
    const auto stored_key = casefold_key(stored);
    return stored_key && *stored_key == *wanted_key_ ? name_match::folded : name_match::none;
}
