// search_bench_driver: times the window's search box from outside, as a user
// meets it: a fresh fennrook-image.exe for each run, the volume's tree item
// selected, the words put in the search box and Enter pressed, until the first
// results are listed and until the status bar says the search is done.
//
// Usage: search_bench_driver PROGRAM IMAGE LABEL WORDS RUNS
// Prints "search-first-results <best s> <items>" and "search-done <best s> <items>".
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bench/remote_frame.h"

namespace {

using namespace bench;

constexpr int toolbar_id = 59394;
constexpr int search_box_id = 61210;
constexpr int status_bar_id = 59393;

std::string status_text(const program& p, HWND status) {
    remote_memory memory(p.process.hProcess, 512);
    SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(memory.address()));
    char text[512] = {};
    memory.read(0, text, sizeof text - 1);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) fail("usage: search_bench_driver PROGRAM IMAGE LABEL WORDS RUNS");
    const std::string command_line = std::string("\"") + argv[1] + "\" \"" + argv[2] + "\"";
    const int runs = std::atoi(argv[5]);
    double best_first = 1e9;
    double best_done = 1e9;
    int items = 0;
    for (int run = 0; run < runs; ++run) {
        program p = start(command_line);
        const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(p.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        select(p, child(p, root, argv[3]));
        HWND field = GetDlgItem(GetDlgItem(p.frame, toolbar_id), search_box_id);
        HWND status = GetDlgItem(p.frame, status_bar_id);
        if (!field || !status) fail("no search box");
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
        const double start = now();
        PostMessageA(field, WM_KEYDOWN, VK_RETURN, 1);
        double first = 0;
        bool begun = false;
        for (;;) {
            const std::string text = status_text(p, status);
            // The folder's rows stay until the search has emptied the list.
            begun = begun || text.rfind("Searching", 0) == 0 || text.find(" found in ") != std::string::npos;
            if (begun && !first && SendMessageA(p.list, LVM_GETITEMCOUNT, 0, 0) > 0) first = now();
            if (text.find(" found in ") != std::string::npos) break;
            if (now() - start > 600) fail("the search did not end: " + text);
            Sleep(1);
        }
        const double done = now();
        if (!first) first = done;
        items = static_cast<int>(SendMessageA(p.list, LVM_GETITEMCOUNT, 0, 0));
        best_first = std::min(best_first, first - start);
        best_done = std::min(best_done, done - start);
        finish(p);
    }
    std::printf("search-first-results %.3f %d\n", best_first, items);
    std::printf("search-done %.3f %d\n", best_done, items);
    return 0;
}
