// manual_reset_event: an event that stays set until it is reset, and waiting
// for the first of two such events.
#pragma once
#include <memory>

class manual_reset_event;

enum class first_event { first, second };

// Waits without time-out until either event is set; when both are, reports the first.
first_event wait_for_either(const manual_reset_event& first, const manual_reset_event& second);

class manual_reset_event {
public:
    enum class initial_state { clear, set };

    explicit manual_reset_event(initial_state state);
    ~manual_reset_event();
    manual_reset_event(const manual_reset_event&) = delete;
    manual_reset_event& operator=(const manual_reset_event&) = delete;
    manual_reset_event(manual_reset_event&&) noexcept;
    manual_reset_event& operator=(manual_reset_event&&) noexcept;

    void set();
    void reset();
    bool is_set() const;
    // Without time-out.
    void wait() const;

    struct platform_event;

private:
    friend first_event wait_for_either(const manual_reset_event&, const manual_reset_event&);
    std::unique_ptr<platform_event> event_;
};
