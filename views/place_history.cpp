/*
 * Keeps one list and an index to the place shown: visit cuts the list after that index before
 * appending, back and forward only move it.
 */
#include "views/place_history.h"

void place_history::visit(const std::string& place) {
    if (!places_.empty() && places_[at_] == place) return;
    if (!places_.empty()) places_.resize(at_ + 1);
    places_.push_back(place);
    at_ = places_.size() - 1;
}

std::optional<std::string> place_history::back() {
    if (!can_go_back()) return std::nullopt;
    return places_[--at_];
}

std::optional<std::string> place_history::forward() {
    if (!can_go_forward()) return std::nullopt;
    return places_[++at_];
}
