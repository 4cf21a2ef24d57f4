// kit message_loop: the loop of one thread with its pre-translation and idle steps.
#include "kit/message_loop.h"

#include <algorithm>
#include <utility>

namespace kit {

namespace {

// Runs a thread's messages through filters, then normal dispatch, with idle handlers called when
// the queue is empty. Filters and handlers are held as plain pointers, so they must be removed
// before they are destroyed. Exceptions parked during dispatch surface from the loop itself.
constexpr UINT system_timer_message = 0x0118;

template <typename T>
void remove_from(std::vector<T*>& list, T& item) noexcept {
    // Matches by address and drops duplicates too; an item that is not listed changes nothing.
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

}  // namespace

void message_loop::add_message_filter(message_filter& filter) { filters_.push_back(&filter); }

void message_loop::remove_message_filter(message_filter& filter) noexcept { remove_from(filters_, filter); }

void message_loop::add_idle_handler(idle_handler& handler) { idle_handlers_.push_back(&handler); }

void message_loop::remove_idle_handler(idle_handler& handler) noexcept { remove_from(idle_handlers_, handler); }

bool message_loop::rearms_idle(UINT message) noexcept {
    // An idle handler that causes a repaint would otherwise wake idle work again without end.
    return message != WM_MOUSEMOVE && message != WM_NCMOUSEMOVE && message != WM_PAINT &&
           message != system_timer_message;
}

bool message_loop::pre_translate(MSG& message) {
    // A filter may add or remove filters while it runs; walk a copy.
    const std::vector<message_filter*> filters = filters_;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if ((*it)->pre_translate_message(message)) return true;
    }
    return false;
}

bool message_loop::idle_step(int pass) {
    const std::vector<idle_handler*> handlers = idle_handlers_;
    for (idle_handler* handler : handlers) handler->on_idle(pass);
    return false;
}

void message_loop::park_exception(std::exception_ptr error) noexcept {
    // The first one wins: later ones are usually consequences of it.
    if (!parked_) parked_ = std::move(error);
}

int message_loop::run() {
    bool idle_armed = true;
    int idle_pass = 0;
    for (;;) {
        // PM_NOREMOVE leaves the message for GetMessageA below. As idle_step returns false, each
        // arming gives at most one pass, numbered 0.
        while (idle_armed && !PeekMessageA(&message_, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!idle_step(idle_pass++)) idle_armed = false;
        }

        const BOOL got = GetMessageA(&message_, nullptr, 0, 0);
        if (got == -1) continue;
        if (got == 0) return static_cast<int>(message_.wParam);

        if (!pre_translate(message_)) {
            TranslateMessage(&message_);
            DispatchMessageA(&message_);
        }
        // The exchange empties parked_ before the throw, so a later run does not raise the same
        // exception again.
        if (parked_) std::rethrow_exception(std::exchange(parked_, nullptr));

        // Messages consumed by a filter count here as well.
        if (rearms_idle(message_.message)) {
            idle_armed = true;
            idle_pass = 0;
        }
    }
}

}  // namespace kit
