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

#include "tools/bench/remote_frame.h"

namespace {

using namespace bench;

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
    const std::string command_line = std::string("\"") + argv[1] + "\" \"" + argv[2] + "\"";
    const std::string label = argv[3];
    const std::string directory = argv[4];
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
            select(p, partition);
            paint(p);
            const double start = now();
            select(p, target);
            const double filled = now();
            paint(p);
            const double painted = now();
            best_fill = std::min(best_fill, filled - start);
            best_painted = std::min(best_painted, painted - start);
        }
        report((std::string("select-filled-sorted/") + mode.name).c_str(), best_fill, item_count(p));
        report((std::string("select-painted/") + mode.name).c_str(), best_painted, item_count(p));
    }

    // Re-sorts in Details, by the columns whose ties fall to the names.
    SendMessageA(p.frame, WM_COMMAND, MAKEWPARAM(32783, 0), 0);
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

    finish(p);
    return 0;
}
