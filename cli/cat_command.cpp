// cat: a regular file's bytes on standard output, read around the block cache.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string_view>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/host_console.h"
#include "cli/item_lookup.h"
#include "cli/usage.h"
#include "base/ext2fs_error.h"
#include "volume/mounted_volume.h"
#include "volume/page_aligned_buffer.h"
#include "views/error_texts.h"

namespace {

// As the copy engine reads: big chunks at rising positions, data around the cache.
constexpr std::uint64_t chunk_size = 256 * 1024;

std::string_view bytes_of(const page_aligned_buffer& buffer, std::uint64_t count) {
    return {reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(count)};
}

// After a chunk failed: its blocks one by one, so that every byte that can be
// read is written before the failure is reported. False at the failing block.
bool salvage_chunk(cli_session& session, volume_file& reader, std::uint64_t position, std::uint64_t count,
                   std::uint32_t block_size, page_aligned_buffer& buffer, const std::string& name) {
    const std::uint64_t end = position + count;
    while (position < end) {
        const std::uint64_t n = std::min<std::uint64_t>(block_size - position % block_size, end - position);
        try {
            reader.read_at(position, n, buffer.data());
        } catch (const ext2fs::ext2fs_error& e) {
            session.report(error_while_text(e, "reading file '" + name + "'."));
            return false;
        }
        if (!session.write(bytes_of(buffer, n))) return false;
        position += n;
    }
    return true;
}

}  // namespace

int cat_command(cli_session& session, const command_arguments& args) {
    if (args.size() != 1) return usage_error("cat takes one ITEM");
    if (!args[0].empty() && args[0][0] == '-') return usage_error("cat: unknown option '" + args[0] + "'");
    const auto entry = look_up_item(session, args[0]);
    if (!entry) return exit_error_reported;
    const std::string name = path_of(*entry);
    if (entry->kind != item_kind::regular_file) {
        session.report("'" + name + "' is not a regular file");
        return exit_error_reported;
    }

    mounted_volume& volume = volume_of(session, *entry);
    std::unique_ptr<volume_file> opened;
    try {
        opened = volume.open(entry->item.id, block_caching::off);
    } catch (const ext2fs::ext2fs_error& e) {
        session.report(error_while_text(e, "opening file '" + name + "'."));
        return exit_error_reported;
    }

    set_binary_stdout();
    // Each chunk is one write; a stream buffer would only split it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    page_aligned_buffer buffer(chunk_size);
    volume_file& reader = *opened;
    for (std::uint64_t position = 0; position < reader.size();) {
        const std::uint64_t n = std::min(chunk_size, reader.size() - position);
        try {
            reader.read_at(position, n, buffer.data());
        } catch (const ext2fs::ext2fs_error&) {
            salvage_chunk(session, reader, position, n, volume.block_size(), buffer, name);
            return exit_error_reported;
        }
        if (!session.write(bytes_of(buffer, n))) return exit_error_reported;
        position += n;
    }
    return exit_success;
}
