// A plot sent to a print server's queue as one job, through libcups.
//
// The job is created with a title, gets one document whose bytes are
// streamed to the server as they are written (chunked, never held whole
// here), and is released for printing only when finish() closes the
// document. A job that is cancelled, or dropped unfinished, never prints:
// the server holds a job until its last document is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

typedef struct _http_s http_t;

namespace tb {

// Where a cups: setting points. An empty server means the one the CUPS
// clients of this machine use (CUPS_SERVER, then client.conf).
struct CupsDestination {
    std::string server;
    int port = 0;  // 0: CUPS's default (IPP_PORT, else 631)
    std::string queue;
};

// True for a setting of the form cups:... (well formed or not).
bool is_cups_setting(std::string_view setting);

// "cups:QUEUE" or "cups://SERVER[:PORT]/QUEUE" (SERVER may be an [IPv6]
// address). nullopt with ERROR (what is wrong, without the setting) otherwise.
std::optional<CupsDestination> parse_cups_destination(std::string_view setting, std::string& error);

class CupsJob {
public:
    // Document formats: the plotter languages go to a raw queue unchanged.
    static constexpr const char* kRaw = "application/vnd.cups-raw";
    static constexpr const char* kPdf = "application/pdf";

    CupsJob() = default;
    ~CupsJob();  // cancels a job that was not finished
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    // Connects to the server, checks that the queue is there and not
    // stopped, creates the job titled TITLE and starts its one document in
    // FORMAT. False with error() (the server's own reason) otherwise.
    bool start(const CupsDestination& destination, const std::string& title, const std::string& format);
    // Streams COUNT bytes to the server. False with error() when the server
    // refused them or went away (the job is then cancelled).
    bool write(const void* bytes, std::size_t count);
    // Ends the document: the job is complete and queued for printing.
    // False with error() when the server does not accept it.
    bool finish();
    // Withdraws a job that was started and not finished; nothing prints.
    void cancel();

    bool started() const { return job_id_ > 0; }
    int job_id() const { return job_id_; }
    const std::string& queue() const { return destination_.queue; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    bool check_queue();
    http_t* connect();
    void disconnect();

    CupsDestination destination_;
    http_t* http_ = nullptr;
    int job_id_ = 0;
    bool document_open_ = false;
    bool finished_ = false;
    std::string error_;
};

}  // namespace tb
