// A print server's queue as a destination: the plot becomes one job (see
// CupsJob), titled with the plot file's name, its bytes streamed as the
// port writes them. The server answers nothing a plotter would, so the
// driver asks no queries.
#pragma once
#include <string>

#include "devices/cups/cups_job.hpp"
#include "devices/destinations/byte_sink.hpp"

namespace tb {

class CupsSink : public ByteSink {
public:
    CupsSink(CupsDestination destination, std::string title, std::string format, SinkHooks hooks);

    bool open() override;
    bool is_open() const override { return job_.started(); }
    int write(const uint8_t* bytes, std::size_t count) override;
    int read_byte(std::chrono::milliseconds) override { return -1; }
    int flush() override { return job_.started() ? 0 : -1; }
    // Completes the job: the server prints it.
    int close() override;
    // Cancels the job: nothing prints.
    void abandon() override;
    bool answers() const override { return false; }
    bool wants_blocks() const override { return true; }
    bool withdrawable() const override { return true; }

    // The job this sink made (complete or cancelled), 0 before open().
    int job_id() const { return job_id_; }

private:
    bool failed(bool ok);

    CupsDestination destination_;
    std::string title_;
    std::string format_;
    SinkHooks hooks_;
    CupsJob job_;
    int job_id_ = 0;
};

}  // namespace tb
