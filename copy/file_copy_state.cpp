// file_copy_state: what is cleaned up when a run ends.
#include "copy/file_copy_state.h"

#include "base/last_error.h"
#include "base/trace_error.h"

// Destroying the state runs end, which closes a target still open and deletes it if fewer bytes
// than the file's size were written.
file_copy_state::file_copy_state(target_file_system& target_files) : files(target_files) {}

file_copy_state::~file_copy_state() { end(); }

void file_copy_state::end() {
    reader.reset();
    if (!handle.is_open()) return;
    handle.close();
    if (written < size && !files.delete_file(target_file_path))
        trace_error("Can't delete partial target: ", win32::last_error());
}
