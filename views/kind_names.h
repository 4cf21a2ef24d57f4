// kind_names: the name each item kind shows as, and its rank when sorting by type.
#pragma once
#include "volume/item_kind.h"

// Indexed by the kind's value.
extern const char* const kind_names[item_kind_count];
extern const int type_rank[item_kind_count];

inline const char* kind_name(item_kind kind) noexcept { return kind_names[static_cast<int>(kind)]; }
