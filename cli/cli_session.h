// cli_session: what a command works with: the scanned volumes, standard output
// and the error reports on standard error.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class partition;

#include "disk/device_api.h"
#include "disk/luks/secure_bytes.h"
#include "base/program_mode.h"
#include "views/disk_list.h"
#include "views/volume_list.h"
#include "volume/mount_registry.h"

class mounted_volume;

class cli_session {
public:
    cli_session(std::unique_ptr<device_api> drives, program_mode mode, std::FILE* out, std::FILE* err);
    ~cli_session();
    cli_session(const cli_session&) = delete;
    cli_session& operator=(const cli_session&) = delete;

    // Scans the drives on first use, as the window does at start-up; its
    // reports go to standard error. In modern mode those about drives and
    // partitions that cannot be read are warnings; finding no volume at all
    // is an error in both modes.
    const volume_list& volumes();

    program_mode mode() const noexcept { return mode_; }

    // The file systems the scan mounts, its mode's; more may be registered
    // before the first scan.
    mount_registry& mounts() noexcept { return mounts_; }

    // The keys tried on every locked LUKS volume at the scan (--passphrase-file, --key-file).
    void set_luks_keys(std::vector<secure_bytes> keys) { luks_keys_ = std::move(keys); }
    // The LUKS volumes left locked, in drive order (after volumes()).
    std::vector<const partition*> locked_volumes() const;

    // What holds each drive's bytes when it is a virtual machine's disk ("dynamic
    // VHDX"), by drive number; empty for raw images and physical drives.
    void set_drive_kinds(std::vector<std::string> kinds) { drive_kinds_ = std::move(kinds); }
    std::string drive_kind(std::size_t drive) const {
        return drive < drive_kinds_.size() ? drive_kinds_[drive] : std::string();
    }

    // One message on standard error; the tool then exits with 1.
    void report(const std::string& text);
    // One line on standard error that reports no error.
    void note(const std::string& text);
    bool error_reported() const noexcept { return error_reported_; }
    // The command reads the volume: where its journal was replayed short of
    // what Linux would replay, the command ends with exit 3, not 0.
    void note_volume_read(const mounted_volume& volume);
    bool read_short_of_linux() const noexcept { return read_short_of_linux_; }

    // Bytes to standard output; false (and reported once) when they cannot be written.
    bool write(std::string_view bytes);
    bool flush();

private:
    std::unique_ptr<device_api> drives_;
    program_mode mode_;
    mount_registry mounts_;
    std::FILE* out_;
    std::FILE* err_;
    disk_list disks_;
    volume_list volumes_;
    std::vector<std::string> drive_kinds_;
    std::vector<secure_bytes> luks_keys_;
    bool scanned_ = false;
    bool error_reported_ = false;
    bool read_short_of_linux_ = false;
    bool write_failed_ = false;
};
