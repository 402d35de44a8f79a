/*
 * Forks a child that starts SDL's video and reports through a pipe, while the parent reads against
 * a deadline. The first byte of the report is the verdict and the rest its detail; end of file
 * marks it complete. A child that misses the deadline is killed, and the child is reaped in both
 * cases before the report is judged.
 */
#include "platform/video/display_probe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/video/sdl_library.hpp"

namespace tb::video {

namespace {

// The child's report: 'y' or 'n', then the driver's name or SDL's error.
[[noreturn]] void probe_in_child(int out) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        // The parent says why, once; whatever the libraries print stays here.
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    std::string report, why;
    if (const SdlLibrary* sdl = sdl_library(&why)) {
        // Set before the video starts, since SDL reads it while initialising; SIGINT and SIGTERM
        // then keep their present handling.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl->InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* driver = sdl->GetCurrentVideoDriver();
            report = std::string("y") + (driver ? driver : "");
        } else {
            report = std::string("n") + sdl->GetError();
        }
    } else {
        report = "n" + why;
    }
    ssize_t n = ::write(out, report.data(), report.size());
    (void)n;
    ::_exit(0);  // no destructors, no exit handlers: they belong to the parent
}

// What the child wrote, up to its end of file or the deadline.
bool read_report(int fd, std::chrono::steady_clock::time_point deadline, std::string& report) {
    char buf[256];
    for (;;) {
        // Worked out anew on each pass, so interrupted calls and partial reads cannot stretch the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // End of file or a read error ends the report, which may still be empty; the caller checks
        // for that.
        if (n <= 0) return true;
        report.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

std::string wait_text(std::chrono::milliseconds wait) {
    const long long ms = wait.count();
    if (ms == 1000) return "1 second";
    char text[32];
    // %g drops trailing zeros: 1500 ms gives "1.5 seconds", 2000 ms "2 seconds".
    std::snprintf(text, sizeof text, "%g seconds", static_cast<double>(ms) / 1000.0);
    return text;
}

bool draws_nowhere(std::string_view name) { return name == "dummy" || name == "offscreen"; }

bool display_answers(std::chrono::milliseconds timeout, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("cannot try the display: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(std::string("cannot try the display: ") + std::strerror(errno));
    }
    if (child == 0) {
        ::close(fds[0]);
        probe_in_child(fds[1]);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now; while it stayed open, the child's exit would give
    // no end of file.
    std::string report;
    const bool answered = read_report(fds[0], std::chrono::steady_clock::now() + timeout, report);
    ::close(fds[0]);
    // Must come before waitpid, which would otherwise block for as long as the child hangs.
    if (!answered) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!answered)
        return fail("the display did not answer within " + wait_text(timeout));
    // The child ended without writing, as after a crash in a library.
    if (report.empty()) return fail("the display could not be tried");
    const std::string detail = report.substr(1);
    if (report[0] != 'y') return fail(detail.empty() ? "SDL's video did not start" : detail);
    if (draws_nowhere(detail)) return fail("SDL's video driver \"" + detail + "\" shows nothing");
    return true;
}

}  // namespace tb::video
