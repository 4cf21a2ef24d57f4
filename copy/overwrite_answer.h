// overwrite_answer: the answers of the overwrite question, and the one rule by
// which the answer a copy remembers decides a target that exists.
#pragma once

enum class overwrite_answer : int {
    yes = 1,
    yes_to_all = 2,
    no = -1,
    no_to_all = -2,
    abort = 0,
};

// The answer a dialog's result stands for; anything but the five ends the
// copy, as closing the prompt does.
constexpr overwrite_answer known_overwrite_answer(int result) noexcept {
    switch (result) {
        case static_cast<int>(overwrite_answer::yes): return overwrite_answer::yes;
        case static_cast<int>(overwrite_answer::yes_to_all): return overwrite_answer::yes_to_all;
        case static_cast<int>(overwrite_answer::no): return overwrite_answer::no;
        case static_cast<int>(overwrite_answer::no_to_all): return overwrite_answer::no_to_all;
        default: return overwrite_answer::abort;
    }
}

// What becomes of a target that exists.
enum class existing_target { replace, keep, stop };

// Asks (ask() gives an overwrite_answer) unless an answer to all decides, and
// remembers the answer; a single "Yes" covers this one target, so the next
// existing target is asked about again.
template <class Ask>
existing_target decide_existing_target(overwrite_answer& remembered, Ask&& ask) {
    if (remembered != overwrite_answer::yes_to_all && remembered != overwrite_answer::no_to_all) remembered = ask();
    switch (remembered) {
        case overwrite_answer::yes: remembered = overwrite_answer::no; return existing_target::replace;
        case overwrite_answer::yes_to_all: return existing_target::replace;
        case overwrite_answer::no:
        case overwrite_answer::no_to_all: return existing_target::keep;
        case overwrite_answer::abort: break;
    }
    return existing_target::stop;
}
