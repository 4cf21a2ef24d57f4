// volume_details: the superblock's fields in the forms the property page shows.
#include "views/volume_details.h"

#include <utility>

#include "ext2/ext2_facts.h"

volume_details volume_details_of(const superblock_image& s) {
    volume_facts facts = ext2_facts_of(s);
    return {std::move(facts.kind), std::move(facts.label), std::move(facts.uuid), facts.block_size, facts.size_bytes,
            facts.free_bytes};
}
