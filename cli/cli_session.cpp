// cli_session: the scanned volumes, standard output and the error reports.
#include "cli/cli_session.h"

#include "cli/escapes.h"

#include "cli/host_console.h"
#include "cli/luks_keys.h"
#include "disk/luks/locked_luks_volume.h"
#include "disk/partition.h"
#include "views/disk_scan.h"
#include "views/file_system_mounts.h"
#include "views/error_texts.h"
#include "volume/mounted_volume.h"

cli_session::cli_session(std::unique_ptr<device_api> drives, program_mode mode, std::FILE* out, std::FILE* err)
    : drives_(std::move(drives)), mode_(mode), mounts_(file_system_mounts(mode)), out_(out), err_(err) {}

// The volumes point into the disks, and the disks use the device api.
cli_session::~cli_session() = default;

const volume_list& cli_session::volumes() {
    if (!scanned_) {
        scanned_ = true;
        // A drive or partition that cannot be read is a warning in modern mode:
        // a command on the others exits as its own work went, which scripts need.
        const error_report unreadable_here = [this](const std::string& text) {
            if (mode_ == program_mode::modern)
                note(text);
            else
                report(text);
        };
        const unlock_console console{[this](const std::string& text) { report(text); }, read_secret_line};
        scan_disks(*drives_, view_policy_for(mode_), mounts_.factory(), disks_, unreadable_here, {},
                   console_unlocker(luks_keys_, console));
        // Locked LUKS volumes are listed, so the drives hold something to show.
        const error_report listed_here = [this](const std::string& text) {
            if (text != no_linux_disks_text || locked_volumes().empty()) report(text);
        };
        scan_partitions(disks_, volumes_, listed_here);
        for (const volume_entry& v : volumes_)
            for (const std::string& warning : v.volume->warnings()) note(v.label + ": " + warning);
    }
    return volumes_;
}

std::vector<const partition*> cli_session::locked_volumes() const {
    std::vector<const partition*> locked;
    for (std::size_t d = 0; d < disks_.size(); ++d)
        for (std::int32_t p = 0; p < disks_[d].partition_count(); ++p)
            if (dynamic_cast<const locked_luks_volume*>(disks_[d].partition(p).fs()))
                locked.push_back(&disks_[d].partition(p));
    return locked;
}

void cli_session::note_volume_read(const mounted_volume& volume) {
    if (volume.read_short_of_linux()) read_short_of_linux_ = true;
}

void cli_session::report(const std::string& text) {
    error_reported_ = true;
    note(text);
}

void cli_session::note(const std::string& text) {
    // Rows already written come first when both streams go to one place.
    std::fflush(out_);
    // Names inside messages come from the volumes: none may act on the terminal.
    write_out(err_, terminal_lines(text) + '\n');
    std::fflush(err_);
}

bool cli_session::write(std::string_view bytes) {
    if (write_failed_) return false;
    if (!write_out(out_, bytes)) {
        write_failed_ = true;
        report("Can't write the standard output");
        return false;
    }
    return true;
}

bool cli_session::flush() {
    if (write_failed_) return false;
    if (std::fflush(out_) != 0) {
        write_failed_ = true;
        report("Can't write the standard output");
        return false;
    }
    return true;
}
