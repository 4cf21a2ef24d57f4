// damage_plan IMAGE TABLE SEED COUNT: prints the seeded run of one-byte
// damages over the metadata TABLE names (tests/ext2/locate_metadata.sh), one
// "kind offset value" line each.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ext2/damage_plan.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: damage_plan IMAGE TABLE SEED COUNT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<metadata_region> regions = metadata_regions(argv[2], image);
    if (regions.empty()) {
        std::fprintf(stderr, "damage_plan: no metadata in %s for %s\n", argv[2], argv[1]);
        return 1;
    }
    for (const byte_damage& d :
         plan_damages(regions, image, std::strtoull(argv[3], nullptr, 10), std::strtoull(argv[4], nullptr, 10)))
        std::printf("%s %llu %u\n", d.kind.c_str(), static_cast<unsigned long long>(d.offset),
                    static_cast<unsigned>(d.value));
    return 0;
}
