// copy_dialog_bench IMAGE TARGET [classic|modern]: copies the whole first ext2 volume of
// IMAGE into the folder TARGET behind the "Copying ..." dialog of the window program, as
// "Copy to ..." does for a selected partition in that mode (default classic), then prints
// the copy's seconds and the process's peak working set. Run under Wine by
// tools/bench/copy_dialog_bench.sh.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "copy/host_target_files.h"
#include "copy/win32/copy_progress_dialog.h"
#include "disk/image_device_api.h"
#include "disk/partition.h"
#include "disk/physical_disk.h"
#include "ext2/ext2_volume.h"
#include "kit/module.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: copy_dialog_bench IMAGE TARGET [classic|modern]\n");
        return 2;
    }
    const program_mode mode =
        argc == 4 && std::string(argv[3]) == "modern" ? program_mode::modern : program_mode::classic;
    kit::app_module().init(GetModuleHandleA(nullptr));
    InitCommonControls();
    image_device_api drives({argv[1]}, mode);
    physical_disk disk(drives, ext2_volume::mount_factory({mode}), mode);
    disk.open(drive_number{0});
    partition& part = disk.partition(0);
    auto* volume = dynamic_cast<ext2_volume*>(part.fs());
    if (volume == nullptr) {
        std::fprintf(stderr, "no ext2 volume in %s\n", argv[1]);
        return 1;
    }

    std::vector<dir_entry> entries(1);
    entries[0].kind = item_kind::partition;
    entries[0].name = part.name();
    const std::string target = argv[2];
    host_target_files files(mode);
    bool error_shown = false;
    copy_progress_dialog dialog(
        entries, target, [volume](std::int32_t) -> ext2_volume& { return *volume; }, files,
        [&error_shown](HWND, const std::string& text, const std::function<void()>&) {
            std::fprintf(stderr, "error: %s\n", text.c_str());
            error_shown = true;
        },
        copy_options{mode});

    const auto start = std::chrono::steady_clock::now();
    dialog.show(nullptr);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("%.3f seconds, %zu entries, peak working set %.1f MiB\n", seconds.count(), entries.size(),
                static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0));
    return error_shown ? 1 : 0;
}
