// copy_report_window: modern mode's window at the end of a copy whose report
// holds anything: how it ended, the counts by kind, then every item with its
// source path, target and reason, and a button that saves the report as a UTF-8
// text file. Made from a template in memory: the program's resources stay as they are.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "copy/copy_report.h"
#include "kit/dialog.h"

inline constexpr const char* copy_report_caption = "Copy report";

// The window's controls.
inline constexpr int copy_report_heading = 1001;
inline constexpr int copy_report_counts = 1002;
inline constexpr int copy_report_list = 1003;
inline constexpr int copy_report_save = 1004;

// What a report line says in its Reason column.
std::string report_reason(const report_item& item);
// The report as saved: UTF-8, lines ended by CR LF.
std::string saved_report_text(const copy_report& report);
// A target's path below the copy's folder, as the Target column shows it.
std::string shown_target(const std::string& target, const std::string& target_folder);
// The heading and the counts line of the window.
std::string report_heading(const copy_report& report);
std::string report_counts(const copy_report& report);

class copy_report_window final : public kit::dialog {
public:
    // Targets are shown below `target_folder`, the folder the copy went to.
    copy_report_window(const copy_report& report, std::string target_folder)
        : report_(report), target_folder_(std::move(target_folder)) {}

    // Modal over `owner`; returns when it is closed.
    void show(HWND owner);

protected:
    bool process_message(kit::message& m, LRESULT& result) override;

private:
    void create_controls();
    void place_controls(int width, int height);
    void fill_list();
    void save();

    const copy_report& report_;
    std::string target_folder_;
    SIZE minimum_size_{0, 0};
};
