#include "devices/cups/cups_job.hpp"

#include "devices/cups/cups_library.hpp"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <ctime>

namespace tb {

namespace {

// Called only once start() has found the library.
const CupsLibrary& cups() { return *cups_library(); }

constexpr std::string_view kScheme = "cups:";
constexpr std::string_view kServerScheme = "cups://";
// How long a connection attempt and each wait for the server may take.
constexpr int kConnectMs = 10000;
constexpr double kAnswerSeconds = 30;

// CUPS's rule for queue names: printable, without blanks, '/', '\\', '#',
// quotes or '?', at most 127 bytes.
bool valid_queue_name(std::string_view q) {
    if (q.empty() || q.size() > 127) return false;
    for (const char c : q) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 127 || c == '/' || c == '\\' || c == '#' || c == '\'' || c == '"' || c == '?')
            return false;
    }
    return true;
}

std::string last_error() {
    const char* s = cups().cupsLastErrorString();
    return s && *s ? s : "no reason given";
}

// The server and port the destination names, or libcups's own defaults.
std::string server_host(const CupsDestination& d) { return d.server.empty() ? cups().cupsServer() : d.server; }
int server_port(const CupsDestination& d) { return d.port > 0 ? d.port : cups().ippPort(); }

std::string server_name(const CupsDestination& d) {
    const std::string host = server_host(d);
    if (!host.empty() && host[0] == '/') return host;  // a local domain socket
    return host + ":" + std::to_string(server_port(d));
}

const char* attribute_text(ipp_t* response, const char* name) {
    ipp_attribute_t* a = cups().ippFindAttribute(response, name, IPP_TAG_ZERO);
    return a ? cups().ippGetString(a, 0, nullptr) : nullptr;
}

// A server that goes away while a job is sent must fail the write, not end
// the program: SIGPIPE is held back while libcups writes, and one that came
// is taken before it is let through again.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeHeld() {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
};

// The terminal belongs to the plot: a server that asks for a password gets
// none, and the job is refused with the server's reason, rather than a
// prompt appearing in the middle of the screen.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

bool is_cups_setting(std::string_view setting) { return setting.substr(0, kScheme.size()) == kScheme; }

std::optional<CupsDestination> parse_cups_destination(std::string_view setting, std::string& error) {
    CupsDestination d;
    if (setting.substr(0, kServerScheme.size()) == kServerScheme) {
        std::string_view rest = setting.substr(kServerScheme.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            error = "no queue (cups://SERVER[:PORT]/QUEUE)";
            return std::nullopt;
        }
        std::string_view host = rest.substr(0, slash);
        std::string_view port;
        if (!host.empty() && host.front() == '[') {
            const std::size_t close = host.find(']');
            if (close == std::string_view::npos || (close + 1 < host.size() && host[close + 1] != ':')) {
                error = "an IPv6 address is written [ADDRESS]:PORT";
                return std::nullopt;
            }
            if (close + 1 < host.size()) port = host.substr(close + 2);
            host = host.substr(1, close - 1);
        } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        if (host.empty()) {
            error = "no server name";
            return std::nullopt;
        }
        if (port.data() != nullptr) {
            int n = 0;
            const auto r = std::from_chars(port.data(), port.data() + port.size(), n);
            if (port.empty() || r.ec != std::errc() || r.ptr != port.data() + port.size() || n < 1 || n > 65535) {
                error = "the port '" + std::string(port) + "' is not a number from 1 to 65535";
                return std::nullopt;
            }
            d.port = n;
        }
        d.server = std::string(host);
        d.queue = std::string(rest.substr(slash + 1));
    } else if (is_cups_setting(setting)) {
        d.queue = std::string(setting.substr(kScheme.size()));
    } else {
        error = "not a cups: destination";
        return std::nullopt;
    }
    if (!valid_queue_name(d.queue)) {
        error = "'" + d.queue + "' is not a queue name";
        return std::nullopt;
    }
    return d;
}

CupsJob::~CupsJob() {
    if (!finished_) cancel();
    disconnect();
}

bool CupsJob::fail(const std::string& what) {
    error_ = what;
    return false;
}

http_t* CupsJob::connect() {
    const std::string host = server_host(destination_);
    http_t* http = cups().httpConnect2(host.c_str(), server_port(destination_), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1, kConnectMs, nullptr);
    if (http) cups().httpSetTimeout(http, kAnswerSeconds, nullptr, nullptr);
    return http;
}

void CupsJob::disconnect() {
    if (http_) cups().httpClose(http_);
    http_ = nullptr;
}

// A queue that is not there, or is stopped, is refused before a job is
// made: a job for a stopped queue would wait there without a word.
bool CupsJob::check_queue() {
    char uri[1024];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     destination_.queue.c_str());
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    static const char* const wanted[] = {"printer-state", "printer-state-message"};
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cups().cupsDoRequest(http_, request, "/");
    if (!response || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        cups().ippDelete(response);
        return fail("queue " + destination_.queue + ": " + last_error());
    }
    ipp_attribute_t* state = cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    bool ok = true;
    if (state && cups().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
        const char* message = attribute_text(response, "printer-state-message");
        ok = fail("queue " + destination_.queue + " is stopped" +
                  (message && *message ? std::string(": ") + message : std::string()));
    }
    cups().ippDelete(response);
    return ok;
}

bool CupsJob::start(const CupsDestination& destination, const std::string& title, const std::string& format) {
    destination_ = destination;
    job_id_ = 0;
    finished_ = false;
    document_open_ = false;
    error_.clear();
    std::string why;
    if (!cups_library(&why)) return fail("cannot load libcups: " + why);
    cups().cupsSetPasswordCB2(no_password, nullptr);
    const SigpipeHeld held;
    http_ = connect();
    if (!http_) return fail("cannot reach the print server " + server_name(destination_) + ": " + last_error());
    if (!check_queue()) return false;
    const char* queue = destination_.queue.c_str();
    job_id_ = cups().cupsCreateJob(http_, queue, title.c_str(), 0, nullptr);
    if (job_id_ <= 0) {
        job_id_ = 0;
        return fail("queue " + destination_.queue + " refused the job: " + last_error());
    }
    if (cups().cupsStartDocument(http_, queue, job_id_, title.c_str(), format.c_str(), 1) != HTTP_STATUS_CONTINUE) {
        const std::string why = last_error();
        cancel();
        return fail("queue " + destination_.queue + " refused the document: " + why);
    }
    document_open_ = true;
    return true;
}

bool CupsJob::write(const void* bytes, std::size_t count) {
    if (!document_open_) return fail(error_.empty() ? "no job is open" : error_);
    if (count == 0) return true;
    const SigpipeHeld held;
    if (cups().cupsWriteRequestData(http_, static_cast<const char*>(bytes), count) != HTTP_STATUS_CONTINUE) {
        const std::string why = "the print server stopped taking job " + std::to_string(job_id_) + ": " + last_error();
        cancel();
        return fail(why);
    }
    return true;
}

bool CupsJob::finish() {
    if (!document_open_) return fail(error_.empty() ? "no job is open" : error_);
    document_open_ = false;
    const SigpipeHeld held;
    const ipp_status_t status = cups().cupsFinishDocument(http_, destination_.queue.c_str());
    if (status > IPP_STATUS_OK_CONFLICTING) {
        const std::string why =
            "queue " + destination_.queue + " did not take job " + std::to_string(job_id_) + ": " + last_error();
        cancel();
        return fail(why);
    }
    finished_ = true;
    disconnect();
    return true;
}

void CupsJob::cancel() {
    if (job_id_ <= 0 || finished_) {
        disconnect();
        return;
    }
    // The document's request is cut off by closing its connection (the
    // server drops what it received), then the held job is cancelled on a
    // connection of its own.
    const SigpipeHeld held;
    disconnect();
    document_open_ = false;
    if (http_t* http = connect()) {
        cups().cupsCancelJob2(http, destination_.queue.c_str(), job_id_, 0);
        cups().httpClose(http);
    }
    job_id_ = 0;
}

}  // namespace tb
