// kit message_loop: the message loop of one thread, with message filters and idle handlers.
#pragma once
#include <windows.h>

#include <exception>
#include <vector>

namespace kit {

// Offered every message before it is dispatched; true means the message is consumed.
class message_filter {
public:
    virtual bool pre_translate_message(MSG& message) = 0;

protected:
    ~message_filter() = default;
};

// Called when the queue has run dry after a message that re-arms idle processing.
class idle_handler {
public:
    // pass counts the calls of one idle phase from 0; the result is not used by the loop.
    virtual bool on_idle(int pass) = 0;

protected:
    ~idle_handler() = default;
};

class message_loop {
public:
    message_loop() = default;
    message_loop(const message_loop&) = delete;
    message_loop& operator=(const message_loop&) = delete;

    void add_message_filter(message_filter& filter);
    void remove_message_filter(message_filter& filter) noexcept;
    void add_idle_handler(idle_handler& handler);
    void remove_idle_handler(idle_handler& handler) noexcept;

    // Runs until WM_QUIT and returns its code. An exception parked by a window or
    // dialog procedure of this thread is rethrown here, after its dispatch returns.
    int run();

    // Offers the message to the filters, the most recently added first.
    bool pre_translate(MSG& message);

    // Keeps an exception that must not cross back into the system.
    void park_exception(std::exception_ptr error) noexcept;

    // Mouse moves, paints and the system timer do not re-arm the idle step.
    static bool rearms_idle(UINT message) noexcept;

private:
    // Runs every idle handler once; reports that nothing more is to be done.
    bool idle_step(int pass);

    MSG message_{};
    std::vector<message_filter*> filters_;
    std::vector<idle_handler*> idle_handlers_;
    std::exception_ptr parked_;
};

}  // namespace kit
