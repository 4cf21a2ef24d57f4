// remote_frame: the benchmarks' drivers of a running fennrook-image.exe from
// another process: started, its main frame found once the start scan is done,
// its tree read and driven through messages and memory in its own process.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>

namespace bench {

double now();
[[noreturn]] void fail(const std::string& what);

class remote_memory {
public:
    remote_memory(HANDLE process, std::size_t size);
    ~remote_memory();
    remote_memory(const remote_memory&) = delete;
    remote_memory& operator=(const remote_memory&) = delete;

    char* address() const { return static_cast<char*>(address_); }
    void write(std::size_t offset, const void* data, std::size_t size) const;
    void read(std::size_t offset, void* data, std::size_t size) const;

private:
    HANDLE process_;
    void* address_;
};

struct program {
    PROCESS_INFORMATION process{};
    HWND frame = nullptr;
    HWND tree = nullptr;
    HWND list = nullptr;
};

// Starts the command line and waits for its frame with a scanned tree.
program start(const std::string& command_line);
// Closes the program's frame and waits for it to end.
void finish(program& p);
std::string item_text(const program& p, HTREEITEM item);
HTREEITEM child(const program& p, HTREEITEM parent, const std::string& text);
void select(const program& p, HTREEITEM item);

}  // namespace bench
