// run_folder: this run's folder under the user's temp folder, where Open leaves
// the files it hands to other programs. It goes when the run ends; a folder an
// earlier run could not delete (a file still open then) goes at the next start.
#pragma once
#include <windows.h>

#include <string>

#include "kit/handles.h"

class run_folder {
public:
    // `parent` holds the folders of every run; made on the first slot.
    explicit run_folder(std::wstring parent = default_parent());
    // Deletes the folder with whatever in it can be deleted.
    ~run_folder();
    run_folder(const run_folder&) = delete;
    run_folder& operator=(const run_folder&) = delete;

    // A new empty folder for one file, in this run's folder; empty on failure.
    std::wstring new_slot();
    // This run's folder; empty before the first slot.
    const std::wstring& path() const noexcept { return path_; }

    // %TEMP%\Fennrook.
    static std::wstring default_parent();

private:
    bool create();

    std::wstring parent_;
    std::wstring path_;
    // Held open, unshared, while the run lasts: how the next start tells a live run's folder from a leftover.
    kit::kernel_handle lock_;
    unsigned slots_ = 0;
};

// Deletes the folders of earlier runs under `parent` that no running program holds.
void delete_leftover_run_folders(const std::wstring& parent = run_folder::default_parent());

// Deletes a folder and everything in it, read-only files included; false when something stayed.
bool delete_folder_tree(const std::wstring& folder);
