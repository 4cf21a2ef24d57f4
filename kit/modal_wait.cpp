// kit modal_wait: MsgWaitForMultipleObjects woken by sent messages, which a peek serves.
#include "kit/modal_wait.h"

namespace kit {

wait_outcome wait_serving_sent_messages(HANDLE object, DWORD timeout_ms) noexcept {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeout_ms != INFINITE) {
            const ULONGLONG waited = GetTickCount64() - start;
            remaining = waited >= timeout_ms ? 0 : static_cast<DWORD>(timeout_ms - waited);
        }
        switch (MsgWaitForMultipleObjects(1, &object, FALSE, remaining, QS_SENDMESSAGE)) {
            case WAIT_OBJECT_0: return wait_outcome::signalled;
            case WAIT_OBJECT_0 + 1: {
                // Peeking delivers the sent messages; nothing is taken off the queue.
                MSG message{};
                PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
                break;
            }
            case WAIT_TIMEOUT: return wait_outcome::timed_out;
            default: return wait_outcome::failed;
        }
    }
}

}  // namespace kit
