#include "zavi/convert_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "zavi/converter.hpp"
#include "zavi/zavi_texts.hpp"

namespace tb::zavi {

namespace {

std::string read_all(std::FILE* f) {
    std::string bytes;
    std::rewind(f);
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    return bytes;
}

bool write_all(int fd, const std::string& bytes, std::string& why) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string formatted(const char* format, const std::string& a, const std::string& b = {}) {
    char line[600];
    std::snprintf(line, sizeof line, format, a.c_str(), b.c_str());
    return line;
}

}  // namespace

std::string dad_file_name(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.find('.', base);
    std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
    out += ".dad";
    return out;
}

frontend::ConversionOutcome convert_zavi_job(frontend::ConversionJob& job) {
    frontend::ConversionOutcome outcome;
    std::string host;
    if (job.host) {
        host = read_all(job.host);
        std::fclose(job.host);
        job.host = nullptr;
    }
    const std::string name = dad_file_name(job.plot_file_name);

    ConvertSettings settings;
    settings.display = job.display_flag;
    settings.sheet = {job.sheet_width, job.sheet_height};
    if (!job.month_names.empty()) settings.month_names = std::string(job.month_names);
    int fd = -1;
    settings.open_output = [&] {
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) throw ConvertFailure{{formatted(kCreateFailedFormat, name), std::string(kPlotAborted)}};
    };
    Console* console = job.console;
    const ConsoleWrite write = [console](std::string_view text) {
        if (console) console->write(text);
    };

    try {
        const Conversion conversion = convert_host_text(std::move(host), settings, write);
        std::string why;
        if (!write_all(fd, conversion.dad, why))
            throw ConvertFailure{{formatted(kWriteFailedFormat, name, why), std::string(kPlotAborted)}};
    } catch (const ConvertFailure& failure) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.c_str());
        }
        outcome.messages = failure.messages;
        outcome.exit_status = 0;
        return outcome;
    }
    outcome.converted = true;
    outcome.dad_fd = fd;
    job.plot_file_name = name;
    return outcome;
}

}  // namespace tb::zavi
