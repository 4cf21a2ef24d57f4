// remote_frame: starting the program and reading its tree from outside.
#include "tools/bench/remote_frame.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

constexpr int tree_id = 1000;
constexpr int list_id = 1001;

double now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The program started, so that a failure does not leave it running.
namespace {
// The program a failure ends, so that no window outlives its driver.
HANDLE started_program = nullptr;
}  // namespace

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "list_bench_driver: %s\n", what.c_str());
    if (started_program) TerminateProcess(started_program, 1);
    std::exit(1);
}

// Memory in the program's process, for the requests that carry a structure.
remote_memory::remote_memory(HANDLE process, std::size_t size)
    : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {
    if (!address_) fail("no memory in the program's process");
}
remote_memory::~remote_memory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
void remote_memory::write(std::size_t offset, const void* data, std::size_t size) const {
    WriteProcessMemory(process_, address() + offset, data, size, nullptr);
}
void remote_memory::read(std::size_t offset, void* data, std::size_t size) const {
    ReadProcessMemory(process_, address() + offset, data, size, nullptr);
}

struct window_search {
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK find_frame(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<window_search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (owner == search.process_id && std::string(class_name) == "Fennrook_main_frame") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

program start(const std::string& command_line) {
    program p;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string line = command_line;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &p.process))
        fail("cannot start " + command_line);
    started_program = p.process.hProcess;
    // The frame is found while its creation handler still makes the panes.
    for (int i = 0; i < 300 && !(p.tree && p.list); ++i) {
        window_search search{p.process.dwProcessId, nullptr};
        EnumWindows(find_frame, reinterpret_cast<LPARAM>(&search));
        p.frame = search.found;
        if (p.frame) {
            p.tree = GetDlgItem(p.frame, tree_id);
            p.list = GetDlgItem(p.frame, list_id);
        }
        if (!(p.tree && p.list)) Sleep(50);
    }
    if (!(p.tree && p.list)) fail("no main frame with a tree and a list");
    // The start scan is done once the root has its partitions.
    for (int i = 0; i < 300; ++i) {
        const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        if (root && SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root))) return p;
        Sleep(50);
    }
    fail("the start scan did not end");
}

std::string item_text(const program& p, HTREEITEM item) {
    remote_memory memory(p.process.hProcess, sizeof(TVITEMA) + 256);
    TVITEMA request{};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = memory.address() + sizeof(TVITEMA);
    request.cchTextMax = 256;
    memory.write(0, &request, sizeof request);
    SendMessageA(p.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(memory.address()));
    char text[256] = {};
    memory.read(sizeof(TVITEMA), text, sizeof text - 1);
    return text;
}

HTREEITEM child(const program& p, HTREEITEM parent, const std::string& text) {
    SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        if (item_text(p, item) == text) return item;
    // Modern mode shows a volume by its label and size, not by the name its paths
    // take: a bench image's one volume is that one.
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    const auto first = reinterpret_cast<HTREEITEM>(
        SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    if (parent == root && first &&
        !SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)))
        return first;
    fail("no tree item '" + text + "'");
}

void select(const program& p, HTREEITEM item) {
    SendMessageA(p.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void finish(program& p) {
    PostMessageA(p.frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(p.process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(p.process.hProcess, 1);
    CloseHandle(p.process.hThread);
    CloseHandle(p.process.hProcess);
}

}  // namespace bench
