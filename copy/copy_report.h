// copy_report: every item of one copy that did not arrive as asked, with its
// source path, what happened and why; and how the copy ended, if early.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// In the order a report shows its groups.
enum class report_outcome {
    failed,         // a read or create error; nothing keeps its name
    not_reached,    // the copy ended before it came to the item
    kept_existing,  // its target existed and was kept
    left_out,       // a kind no copy makes: link, fifo, device, socket
    renamed,        // its name met one this copy wrote: another name was taken
    mapped,         // its name was changed for the target (old -> new)
    damaged,        // copied, but from a record its folder does not own
};

inline constexpr std::size_t report_outcome_count = 7;

struct report_item {
    report_outcome outcome;
    std::string source_path;  // as listed: the selection's name, '\' and the names below it
    std::string detail;       // what happened and why: an error, a link's target, the new name
    std::string target;       // the target's full path where the report tells it (a mapped, renamed or kept target)
};

// Items may be added from several threads at once (the writers of a copy);
// read the report once the copy has ended.
class copy_report {
public:
    copy_report() = default;
    copy_report(const copy_report& other);
    copy_report& operator=(const copy_report& other);

    void add(report_outcome outcome, std::string source_path, std::string detail = {}, std::string target = {});

    const std::vector<report_item>& items() const noexcept { return items_; }
    std::size_t count(report_outcome outcome) const noexcept { return counts_[static_cast<std::size_t>(outcome)]; }
    bool empty() const noexcept { return items_.empty(); }

    // How the copy ended before its last item; empty if it did not.
    void end_early(std::string reason) {
        const std::lock_guard lock(mutex_);
        if (early_end_.empty()) early_end_ = std::move(reason);
    }
    const std::string& early_end() const noexcept { return early_end_; }

private:
    mutable std::mutex mutex_;
    std::vector<report_item> items_;
    std::size_t counts_[report_outcome_count] = {};
    std::string early_end_;
};
