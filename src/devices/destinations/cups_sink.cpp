/*
 * Turns the port's calls into the life of one CupsJob: open() starts it, write() streams into it,
 * and close() finishes it or abandon() cancels it, while failed() copies the job's reason into
 * error_ and inverts the result.
 */
#include "devices/destinations/cups_sink.hpp"

#include <utility>

namespace tb {

CupsSink::CupsSink(CupsDestination destination, std::string title, std::string format, SinkHooks hooks)
    : destination_(std::move(destination)), title_(std::move(title)), format_(std::move(format)),
      hooks_(std::move(hooks)) {}

bool CupsSink::failed(bool ok) {
    if (!ok) error_ = job_.error();
    return !ok;
}

bool CupsSink::open() {
    // Cleared first, so that a failed reopening does not report an earlier job's id.
    job_id_ = 0;
    if (failed(job_.start(destination_, title_, format_))) return false;
    job_id_ = job_.job_id();
    return true;
}

int CupsSink::write(const uint8_t* bytes, std::size_t count) {
    if (failed(job_.write(bytes, count))) return -1;
    if (hooks_.on_sent) hooks_.on_sent(count);
    return 0;
}

int CupsSink::close() { return failed(job_.finish()) ? -1 : 0; }

void CupsSink::abandon() { job_.cancel(); }

}  // namespace tb
