/*
 * Runs a conversion on real files. convert_zavi_job() turns a job into settings and a console
 * callback, passes the host stream's descriptor to convert_host_file() and closes the stream
 * afterwards. convert_host_file() feeds the converter's bytes into a replacement file and commits
 * it only once the conversion has returned; a ConvertFailure raised on the way abandons that file
 * and becomes messages. A negative dad_fd is what tells convert_zavi_job() that the run failed.
 */
#include "zavi/convert_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/replacement_file.hpp"
#include "common/same_file.hpp"
#include "common/write_all.hpp"
#include "zavi/converter.hpp"
#include "zavi/host_text.hpp"
#include "zavi/option_block.hpp"
#include "zavi/zavi_texts.hpp"

namespace tb::zavi {

namespace {

// FORMAT takes one or two %s; with one, B is simply ignored. A result longer than 599 characters
// is cut.
std::string formatted(const char* format, const std::string& a, const std::string& b = {}) {
    char line[600];
    std::snprintf(line, sizeof line, format, a.c_str(), b.c_str());
    return line;
}

}  // namespace

// "/a.b/plot.v2.tbx" gives "/a.b/plot.dad": the search for the full stop starts after the last
// slash. A name without one just gets ".dad" added.
std::string dad_file_name(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.find('.', base);
    std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
    out += ".dad";
    return out;
}

std::optional<ConvertSettings> standalone_settings(int host_fd, std::string& io_error) {
    ConvertSettings settings;
    HostText text(host_fd);
    const OptionBlock block = hide_option_block(text);
    // Overwrites from the front only as many characters as the block supplies, so a shorter list
    // keeps the later default names.
    if (block.month_names) settings.month_names.replace(0, block.month_names->size(), *block.month_names);
    const std::optional<SheetSize> sheet = sheet_lookahead(text);
    if (!sheet) {
        io_error = text.io_error();
        return std::nullopt;
    }
    settings.sheet = *sheet;
    return settings;
}

ConversionResult convert_host_file(int host_fd, const std::string& host_name, const std::string& dad_name,
                                   ConvertSettings settings, const ConsoleWrite& console) {
    ConversionResult result;
    // The DAD file would take the host file's place (a link, or a name that
    // reaches it another way): the drawing would be lost.
    if (is_same_file(host_fd, dad_name)) {
        result.messages = {formatted(kOverwritesInputFormat, dad_name, host_name), std::string(kPlotAborted)};
        return result;
    }
    HostText host(host_fd);
    hide_option_block(host);

    // The DAD file is written under a temporary name and renamed into place
    // only when complete, so a failed conversion never destroys an earlier
    // good file nor leaves a half-written one.
    ReplacementFile output;
    // SETTINGS is this function's own copy, so the callback, which refers to local variables, does
    // not outlive them in the caller's settings. It runs inside convert_host(), hence within the
    // try below.
    settings.open_output = [&] {
        if (!output.create(dad_name, kept_file_mode(dad_name))) throw ConvertFailure{{formatted(kCreateFailedFormat, dad_name), std::string(kPlotAborted)}};
    };
    const DadSink sink = [&](std::string_view bytes) {
        if (!write_all(output.fd(), bytes))
            throw ConvertFailure{{formatted(kWriteFailedFormat, dad_name, std::strerror(errno)), std::string(kPlotAborted)}};
        output.written(bytes.size());
    };
    try {
        // Stored before the commit, so that a failed commit still leaves diagnostics for
        // warning_lines(). When convert_host() itself throws, the conversion stays empty and there
        // are none.
        result.conversion = convert_host(host, settings, sink, console);
        result.dad_fd = output.commit();
        if (result.dad_fd < 0)
            throw ConvertFailure{{formatted(kWriteFailedFormat, dad_name, std::strerror(errno)), std::string(kPlotAborted)}};
    } catch (const ConvertFailure& failure) {
        output.abandon();
        result.messages = failure.messages;
    }
    return result;
}

std::vector<std::string> warning_lines(const Conversion& conversion, std::string_view file) {
    std::vector<std::string> lines;
    const std::string name(file);
    for (const Diagnostic& d : conversion.diagnostics)
        lines.push_back(name + ":" + std::to_string(d.line) + ": warning: " + d.message + "\n");
    // With 103 diagnostics, 100 lines come from the loop and this one reports 3 more.
    if (conversion.diagnostics_dropped > 0)
        lines.push_back(name + ": " + std::to_string(conversion.diagnostics_dropped) + " more warnings not shown\n");
    return lines;
}

ConversionOutcome convert_zavi_job(ConversionJob& job) {
    ConversionOutcome outcome;
    const std::string name = dad_file_name(job.plot_file_name);

    ConvertSettings settings;
    settings.display = job.display_flag;
    settings.sheet = {job.sheet_width, job.sheet_height};
    if (!job.month_names.empty()) settings.month_names = std::string(job.month_names);
    Console* console = job.console;
    const ConsoleWrite write = [console](std::string_view text) {
        if (console) console->write(text);
    };

    ConversionResult result;
    if (job.host) {
        // Whatever the stream has buffered is of no use: the file is read
        // again from its start through its descriptor.
        std::fflush(job.host);
        // The descriptor still belongs to the stream, so it is the fclose() below that closes it,
        // whether or not the conversion succeeded.
        result = convert_host_file(::fileno(job.host), job.plot_file_name, name, settings, write);
        std::fclose(job.host);
        job.host = nullptr;
    } else {
        result.messages = {formatted(kCreateFailedFormat, name), std::string(kPlotAborted)};
    }
    // Must come before job.plot_file_name takes the DAD name below, as these lines name the host
    // file.
    outcome.warnings = warning_lines(result.conversion, job.plot_file_name);
    if (result.dad_fd < 0) {
        outcome.messages = std::move(result.messages);
        return outcome;
    }
    outcome.converted = true;
    // The caller owns the descriptor from here on and has to close it.
    outcome.dad_fd = result.dad_fd;
    job.plot_file_name = name;
    return outcome;
}

}  // namespace tb::zavi
