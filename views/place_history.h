// place_history: the places a window has shown, for Back and Forward, as a
// browser keeps them: going somewhere new drops what lay ahead.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class place_history {
public:
    // The place now shown; the same place twice in a row is kept once.
    void visit(const std::string& place);
    // The place before (after) the one shown, which it becomes; none at the start (end).
    std::optional<std::string> back();
    std::optional<std::string> forward();
    bool can_go_back() const noexcept { return at_ > 0; }
    bool can_go_forward() const noexcept { return at_ + 1 < places_.size(); }

private:
    std::vector<std::string> places_;
    std::size_t at_ = 0;
};
