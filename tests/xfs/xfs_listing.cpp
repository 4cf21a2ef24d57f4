// xfs_listing IMAGE: the tree listing of a bare XFS image, as the tests compare
// it with the kernel's; exit 1 with the reader's message on a refusal.
#include <cstdio>
#include <exception>

#include "tests/support/image_file_bytes.h"
#include "tests/xfs/tree_listing.h"
#include "xfs/xfs_volume.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xfs_listing IMAGE\n");
        return 2;
    }
    try {
        image_file_bytes bytes(argv[1]);
        xfs_volume volume(bytes, argv[1]);
        for (const auto& w : volume.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
        std::string text = tree_listing(volume);
        std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
