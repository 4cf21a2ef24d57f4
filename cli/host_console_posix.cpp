// The console tool's host seam elsewhere: no raw drives, stdout already binary,
// isatty, read and a SIGINT handler.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/host_console.h"

namespace {

// Answers the console tool's needs with POSIX calls. The interrupt flag ties the parts together:
// interrupt_catcher clears it and installs on_interrupt, which raises it, and read_input_line and
// interrupted() look at it. The flag and the saved signal action are process-wide, so a second
// catcher made while one lives would overwrite the action the first has to restore.
std::atomic<bool> interrupt_seen{false};
constexpr std::size_t secret_line_room = 4096;
struct sigaction previous_action {};

// Does nothing but store to an atomic, since little else may be done inside a signal handler.
extern "C" void on_interrupt(int) { interrupt_seen.store(true); }

}  // namespace

std::unique_ptr<device_api> physical_drive_api() { return nullptr; }

std::vector<std::string> command_line_arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::string host_path_of(const std::string& argument) { return argument; }

std::optional<std::string> image_file_problem(const std::string& host_path) {
    struct stat info {};
    if (::stat(host_path.c_str(), &info) != 0) return std::strerror(errno);
    // Opening a directory read-only succeeds on POSIX systems, so it has to be caught before the
    // open below.
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    // stat needs no right to read the file itself; only opening it shows that the right is
    // missing.
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return std::nullopt;
}

void set_binary_stdout() {}

bool write_out(std::FILE* stream, std::string_view bytes) {
    // True means the stream took every byte; some may still wait in its buffer.
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

std::optional<std::size_t> terminal_width(std::FILE* stream) {
    const int fd = ::fileno(stream);
    winsize size{};
    // A terminal that does not know its size may report 0 columns, which counts as no width.
    if (fd < 0 || ::isatty(fd) != 1 || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return size.ws_col;
}

std::optional<std::string> read_input_line() {
    std::string line;
    for (;;) {
        // Ctrl+C may reach any thread, so the wait for input looks at the flag
        // now and then instead of counting on an interrupted read.
        if (interrupt_seen.load()) return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Waits at most 100 ms, then goes round to look at the flag again.
        const int ready = ::poll(&input, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        char c = 0;
        const ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        // Input ending in "yes" without a line end still gives "yes", and the next call gives
        // none. A bare line end gives an empty string, not none.
        if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line += c;
    }
}

std::optional<secure_bytes> read_secret_line(const std::string& prompt) {
    termios before {};
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &before) != 0) return std::nullopt;
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Enter still moves to the next line although typed characters stay hidden.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    // The prompt follows the switch to no echo, so an answer typed to it is not shown. TCSAFLUSH
    // has dropped input typed earlier.
    write_out(stderr, prompt);
    std::fflush(stderr);
    secure_bytes line(secret_line_room);
    std::size_t length = 0;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (c == '\n') {
            ended = true;
            break;
        }
        // The buffer does not grow. Bytes past its 4096 are read but not kept, so they are not
        // left over as the next input.
        if (length < line.size()) line.data()[length++] = static_cast<std::uint8_t>(c);
        c = 0;
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The end of the input echoes no line end: the next line starts on its own.
    if (!ended) write_out(stderr, "\n");
    // Enter alone is an empty secret; only an end of input with nothing typed is none.
    if (!ended && length == 0) return std::nullopt;
    line.shrink(length);
    return line;
}

interrupt_catcher::interrupt_catcher() {
    // Cleared before the handler goes in, so that a Ctrl+C arriving right after is not wiped out.
    interrupt_seen.store(false);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // The worker's device reads and target writes go on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previous_action);
}

interrupt_catcher::~interrupt_catcher() { ::sigaction(SIGINT, &previous_action, nullptr); }

bool interrupt_catcher::interrupted() const noexcept { return interrupt_seen.load(); }
