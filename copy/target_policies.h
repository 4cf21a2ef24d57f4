// The two target policies of a copy job, which work on what the job lends them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "copy/target_policy.h"
#include "copy/worker_thread.h"

class classic_target_policy final : public target_policy {
public:
    explicit classic_target_policy(const copy_resources& job) : job_(job) {}

    std::string component(std::string_view volume_name) override;
    std::string folder(const std::string& given) override { return given; }
    void leave_out(std::size_t) override {}
    void list_done() override {}
    bool make_directory(std::size_t position) override;
    bool passed_over(std::size_t position) override;
    bool create_target(file_copy_state& state, std::size_t position, bool& skipped) override;
    bool writer_makes_target(std::size_t) override { return false; }
    void files_done() override {}
    unsigned writer_count(const copy_options&) const override { return 0; }
    // Below the user's work, as it always was.
    int thread_priority() const override { return thread_priority_below_normal; }

private:
    // Why the item may not replace what `path` names in the target, if it may not.
    std::optional<std::string> never_replaced(std::size_t position, const std::string& path);
    void refuse(std::size_t position, const std::string& text);

    copy_resources job_;
};

class modern_target_policy final : public target_policy {
public:
    explicit modern_target_policy(const copy_resources& job) : job_(job) {}

    std::string component(std::string_view volume_name) override;
    std::string folder(const std::string& given) override;
    void leave_out(std::size_t position) override;
    void list_done() override;
    bool make_directory(std::size_t position) override;
    bool passed_over(std::size_t position) override;
    bool create_target(file_copy_state& state, std::size_t position, bool& skipped) override;
    bool writer_makes_target(std::size_t position) override;
    void files_done() override;
    // Writers, one of them too (--jobs 1), so that holes are kept alike.
    unsigned writer_count(const copy_options& options) const override;
    // As the user's other work: a machine is rarely idle while a copy runs,
    // and below it a busy one would starve the copy.
    int thread_priority() const override { return thread_priority_normal; }

private:
    bool pass_over_target(std::size_t position, const std::string& text, std::uint32_t code);
    bool next_distinct_name(std::size_t position, unsigned& k, bool directory);
    // The name met one this copy wrote, or a link that was in the target.
    void note_distinct_name(std::size_t position, const std::string& earlier_path, bool link);
    void set_folder_times();
    // A made target whose name is not its volume name is in the report.
    void note_mapped_name(std::size_t position);

    copy_resources job_;
};
