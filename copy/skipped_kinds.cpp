// skipped_kinds: counting the kinds a copy leaves out, and the line that tells them.
#include "copy/skipped_kinds.h"

// Tallies the items a copy leaves out and turns the tally into one line of text. Counting sorts
// each kind into one of five counters or refuses it, and the text is built from those counters
// alone, so it can be asked for at any time.
bool skipped_kinds::count(item_kind kind) noexcept {
    switch (kind) {
        case item_kind::regular_file:
        case item_kind::directory:
        case item_kind::partition: return false;
        case item_kind::link: ++links; return true;
        case item_kind::fifo: ++fifos; return true;
        case item_kind::socket: ++sockets; return true;
        case item_kind::character_device:
        case item_kind::block_device: ++devices; return true;
        case item_kind::unknown:
        case item_kind::physical_disk: break;
    }
    // Reached by the two kinds that break, and by a value outside the enumeration, since the
    // switch has no default.
    ++others;
    return true;
}

std::string skipped_kinds_text(const skipped_kinds& skipped) {
    struct row {
        std::uint32_t count;
        const char* one;
        const char* many;
    };
    // The order of the rows is the order in the text.
    const row rows[] = {
        {skipped.links, "link", "links"},
        {skipped.fifos, "fifo", "fifos"},
        {skipped.sockets, "socket", "sockets"},
        {skipped.devices, "device", "devices"},
        {skipped.others, "item of unknown kind", "items of unknown kind"},
    };
    std::string text;
    for (const row& r : rows) {
        if (r.count == 0) continue;
        // The text is empty only before the first kind with a count, so the lead-in appears once:
        // 2 links, 0 fifos and 1 socket give "Not copied: 2 links, 1 socket".
        text += text.empty() ? "Not copied: " : ", ";
        text += std::to_string(r.count) + " " + (r.count == 1 ? r.one : r.many);
    }
    return text;
}
