// worker_thread: what the thread does on every platform; the threads themselves are in threads_*.cpp.
#include "copy/worker_thread.h"

std::uint32_t worker_thread::run() { return 0; }

std::uint32_t worker_thread::thread_body(worker_thread& self) {
    self.exit_code_ = self.run();
    return self.exit_code_;
}
