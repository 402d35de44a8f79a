/*
 * Collects document bytes in a buffer and sends them to one current descriptor, fd_, which open()
 * points at standard output, a replacement file or an in-memory holding file. The caller runs
 * open(), write() and close() for a page, repeats that for later pages, and ends with finish(),
 * which releases held bytes and commits the files in page order. A failure leaves its text in
 * error_, and write(), close() and finish() then return -1.
 */
#include "export/export_sink.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/write_all.hpp"
#include "export/export_options.hpp"

namespace tb::exporter {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

ExportSink::ExportSink(std::string output, bool per_page, std::vector<std::string>& committed)
    : output_(std::move(output)), per_page_(per_page), committed_(committed), to_stdout_(output_ == "-") {}

ExportSink::~ExportSink() {
    if (hold_fd_ >= 0) ::close(hold_fd_);
}

int ExportSink::fail(const std::string& what, const std::string& name, int err) {
    error_ = what + " " + name + ": " + std::strerror(err);
    return -1;
}

int ExportSink::open(const std::string& name) {
    // Bytes still buffered here are dropped, so close() must have flushed the page before the next
    // one opens.
    block_.clear();
    const bool later_page = !pages_.empty();
    if (later_page && hold_fd_ >= 0) {
        error_ = (to_stdout_ ? std::string("standard output") : output_) +
                 " takes one " + (per_page_ ? "page" : "document") +
                 " and this plot has more: give -o FILE for a file per page, or one page with --pages";
        return -1;
    }
    if (later_page && renumber_first() != 0) return -1;

    Page page{to_stdout_ ? "standard output" : name, nullptr};
    if (!to_stdout_) {
        page.file = std::make_unique<ReplacementFile>();
        if (!page.file->create(name, kept_file_mode(name))) return fail("cannot open", name, errno);
    }
    if (per_page_ && (to_stdout_ || page.file->direct())) {
        // Held until the plot is known to have this one page.
        hold_fd_ = ::memfd_create("tb-export-page", MFD_CLOEXEC);
        if (hold_fd_ < 0) return fail("cannot hold the page for", page.name, errno);
        fd_ = hold_fd_;
    } else {
        fd_ = to_stdout_ ? STDOUT_FILENO : page.file->fd();
    }
    pages_.push_back(std::move(page));
    return 0;
}

// A second page comes: the first becomes OUT01.
int ExportSink::renumber_first() {
    Page& first = pages_.front();
    const std::string name = numbered_name(output_, 1);
    auto file = std::make_unique<ReplacementFile>();
    if (!file->create(name, kept_file_mode(name))) return fail("cannot open", name, errno);
    if (!copy_all(first.file->fd(), file->fd())) return fail("cannot write", name, errno);
    // Given up after the copy succeeds, since until then this file holds the sole copy of the
    // page.
    first.file->abandon();
    first = Page{name, std::move(file)};
    return 0;
}

int ExportSink::flush() {
    if (block_.empty()) return 0;
    const bool ok = write_all(fd_, block_);
    const std::size_t n = block_.size();
    block_.clear();
    if (!ok) return fail("cannot write", pages_.back().name, errno);
    // Held bytes are not reported to the page's file, which receives them in finish().
    if (fd_ != hold_fd_ && pages_.back().file) pages_.back().file->written(n);
    return 0;
}

int ExportSink::write(const unsigned char* bytes, std::size_t count) {
    if (!error_.empty() || fd_ < 0) return -1;
    block_.append(reinterpret_cast<const char*>(bytes), count);
    // The threshold is 65536 bytes: 65535 stay buffered, while a single write of 70000 goes out in
    // one flush, unsplit.
    return block_.size() >= kBlock ? flush() : 0;
}

int ExportSink::close() {
    if (!error_.empty()) return -1;
    return flush();
}

int ExportSink::finish() {
    if (!error_.empty()) return -1;
    if (hold_fd_ >= 0) {
        const Page& page = pages_.front();
        if (!copy_all(hold_fd_, to_stdout_ ? STDOUT_FILENO : page.file->fd()))
            return fail("cannot write", page.name, errno);
    }
    for (Page& page : pages_) {
        if (!page.file) continue;
        // commit() hands back a descriptor that is closed here. The name is recorded after both
        // steps succeed, so after a failure committed_ lists just the pages already in place.
        const int fd = page.file->commit();
        if (fd < 0) return fail("cannot write", page.name, errno);
        if (::close(fd) != 0) return fail("cannot write", page.name, errno);
        committed_.push_back(page.name);
    }
    pages_.clear();
    return 0;
}

}  // namespace tb::exporter
