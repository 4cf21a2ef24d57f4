// list_bench_driver: times the item list of a running fennrook-image.exe from
// outside, as a user meets it: selecting a directory's tree item until the
// list is filled, sorted and painted, and a click on a column header until the
// list is sorted again and painted. Every request is a sent message, so each
// time ends when the program has done the work.
//
// Usage: list_bench_driver PROGRAM IMAGE LABEL DIRECTORY RUNS
// Prints one line per measure: "<name> <best seconds> <items>".
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Child window ids that start() hands to GetDlgItem. They have to equal the ids the program gives
// its two panes, or start() uses up its tries and fails.
constexpr int tree_id = 1000;
constexpr int list_id = 1001;

// Seconds on the performance counter, whose zero point is arbitrary, so only the difference of two
// calls means anything.
double now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The program started, so that a failure does not leave it running.
HANDLE started_program = nullptr;

// Being noreturn lets start() and child() end in a call to it without returning a value. Before
// start() has stored a process handle there is nothing to terminate, as with the usage error in
// main.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "list_bench_driver: %s\n", what.c_str());
    if (started_program) TerminateProcess(started_program, 1);
    std::exit(1);
}

// Memory in the program's process, for the requests that carry a structure.
class remote_memory {
public:
    // Tree view and header requests carry a plain pointer that Windows does not translate between
    // processes, so the structure has to lie in the memory of the process that owns the control.
    remote_memory(HANDLE process, std::size_t size)
        : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {
        if (!address_) fail("no memory in the program's process");
    }
    // MEM_RELEASE gives back the whole allocation and requires a size of 0.
    ~remote_memory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    // A copy would release the same remote block a second time.
    remote_memory(const remote_memory&) = delete;
    remote_memory& operator=(const remote_memory&) = delete;

    // The pointer is valid only inside the program's process: pass it in messages or to write()
    // and read(), but never dereference it here.
    char* address() const { return static_cast<char*>(address_); }
    void write(std::size_t offset, const void* data, std::size_t size) const {
        WriteProcessMemory(process_, address() + offset, data, size, nullptr);
    }
    void read(std::size_t offset, void* data, std::size_t size) const {
        ReadProcessMemory(process_, address() + offset, data, size, nullptr);
    }

private:
    HANDLE process_;
    void* address_;
};

// Handles of the running program. Nothing here closes them on destruction; main closes the process
// and thread handles once the program has ended.
struct program {
    PROCESS_INFORMATION process{};
    HWND frame = nullptr;
    HWND tree = nullptr;
    HWND list = nullptr;
};

struct window_search {
    DWORD process_id;
    HWND found;
};

// EnumWindows calls this for one top-level window after another until it returns FALSE. Matching
// the process id as well as the class keeps a second running copy of the program from being
// picked.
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
    // CreateProcessA takes the command line as a writable buffer, hence the copy of the const
    // parameter.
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
        // With 300 tries 50 ms apart, the wait lasts about 15 seconds before it counts as a
        // failure.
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

// One remote block holds the request at offset 0 and, right behind it, 256 bytes for the text. The
// request carries pointers, so this driver and the program must have the same pointer size.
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
    // At most 255 bytes are read, so the last byte of the zeroed buffer stays a terminator.
    memory.read(sizeof(TVITEMA), text, sizeof text - 1);
    return text;
}

// Looks one level deep for the first child with exactly this text. The parent is expanded first,
// so that children inserted only on expansion are there to be found.
HTREEITEM child(const program& p, HTREEITEM parent, const std::string& text) {
    SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        if (item_text(p, item) == text) return item;
    fail("no tree item '" + text + "'");
}

void select(const program& p, HTREEITEM item) {
    SendMessageA(p.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// Paints what the last request left invalid, and waits for it.
void paint(const program& p) {
    // Without RDW_INVALIDATE, areas that are still valid are not drawn again and add nothing to
    // the measured time.
    RedrawWindow(p.list, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageA(p.list, WM_NULL, 0, 0);
}

RECT header_item_rect(const program& p, HWND header, int column) {
    remote_memory memory(p.process.hProcess, sizeof(RECT));
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(memory.address()));
    RECT r{};
    memory.read(0, &r, sizeof r);
    return r;
}

void click_header(const program& p, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(p.list, LVM_GETHEADER, 0, 0));
    const RECT r = header_item_rect(p, header, column);
    // The middle of the item stays clear of the dividers at its edges, where a press would start a
    // resize. An item from 100 to 180 across and 0 to 20 down is clicked at (140, 10).
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(header, WM_MOUSEMOVE, 0, at);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
}

int item_count(const program& p) { return static_cast<int>(SendMessageA(p.list, LVM_GETITEMCOUNT, 0, 0)); }

void report(const char* name, double best, int items) { std::printf("%s %.3f %d\n", name, best, items); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) fail("usage: list_bench_driver PROGRAM IMAGE LABEL DIRECTORY RUNS");
    // The quotes keep a path with spaces together as one argument.
    const std::string command_line = std::string("\"") + argv[1] + "\" \"" + argv[2] + "\"";
    const std::string label = argv[3];
    const std::string directory = argv[4];
    // Has to be at least 1: with 0 the loops below do not run and the starting value 1e9 is
    // printed as the best time.
    const int runs = std::atoi(argv[5]);

    program p = start(command_line);
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    const HTREEITEM partition = child(p, root, label);
    const HTREEITEM target = child(p, partition, directory);

    struct view_mode {
        const char* name;
        WORD command;
    };
    const view_mode modes[] = {{"details", 32783}, {"list", 32782}, {"small-icons", 32781}, {"large-icons", 32780}};
    for (const view_mode& mode : modes) {
        SendMessageA(p.frame, WM_COMMAND, MAKEWPARAM(mode.command, 0), 0);
        double best_fill = 1e9;
        double best_painted = 1e9;
        for (int run = 0; run < runs; ++run) {
            // Moving away first makes the next selection a real change, and painting here keeps
            // leftover drawing out of the timed part.
            select(p, partition);
            paint(p);
            const double start = now();
            select(p, target);
            const double filled = now();
            paint(p);
            const double painted = now();
            // Both times count from the same start, so the painted time includes the fill: start
            // 10.000, filled 10.120 and painted 10.150 give 0.120 and 0.150. The minimum is kept
            // because other load on the machine can only lengthen a run.
            best_fill = std::min(best_fill, filled - start);
            best_painted = std::min(best_painted, painted - start);
        }
        report((std::string("select-filled-sorted/") + mode.name).c_str(), best_fill, item_count(p));
        report((std::string("select-painted/") + mode.name).c_str(), best_painted, item_count(p));
    }

    // Re-sorts in Details, by the columns whose ties fall to the names.
    SendMessageA(p.frame, WM_COMMAND, MAKEWPARAM(32783, 0), 0);
    // Filled and painted before the clicks, so that they time only the sort and its repaint.
    select(p, target);
    paint(p);
    const struct {
        const char* name;
        int column;
    } columns[] = {{"name", 0}, {"size", 1}, {"type", 2}, {"modified", 3}};
    for (const auto& c : columns) {
        double best = 1e9;
        for (int run = 0; run < runs; ++run) {
            const double start = now();
            click_header(p, c.column);
            paint(p);
            best = std::min(best, now() - start);
        }
        report((std::string("column-click-painted/") + c.name).c_str(), best, item_count(p));
    }

    // Posted, not sent, so the driver does not block while the program closes; after 10 seconds
    // the process is terminated instead.
    PostMessageA(p.frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(p.process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(p.process.hProcess, 1);
    CloseHandle(p.process.hThread);
    CloseHandle(p.process.hProcess);
    return 0;
}
