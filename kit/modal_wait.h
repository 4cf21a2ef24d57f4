// kit modal_wait: waiting on the user-interface thread for a kernel object while the
// messages other threads send to this thread's windows are still served.
#pragma once
#include <windows.h>

namespace kit {

enum class wait_outcome { signalled, timed_out, failed };

// Waits until `object` is signalled or the time is up. Messages sent to this thread
// (SendMessage from a worker that is itself waiting for an answer) are handled
// during the wait; posted messages stay queued for the loop.
wait_outcome wait_serving_sent_messages(HANDLE object, DWORD timeout_ms = INFINITE) noexcept;

}  // namespace kit
