/*
 * Packs the options into the spool header record and puts it at the head of a DAD file. The caller
 * builds the values with spool_values, then either overwrites an existing header in place or, for
 * a file without one, has a replacement written with the header in front. Both ways store the same
 * 96 bytes and report a failure as text.
 */
#include "frontend/spool_header.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "common/le.hpp"
#include "common/plotter_codes.hpp"
#include "common/replacement_file.hpp"
#include "common/write_all.hpp"

namespace tb::frontend {

namespace spool = dad::spool;

SpoolValues spool_values(const Options& o) {
    SpoolValues v{};
    v[spool::kPlotterNumber] = o.plotter_number;
    v[spool::kDeviceType] = o.device_type;
    v[spool::kPort] = o.port;
    v[spool::kPaper] = join_paper_code(PaperCode{o.roll, o.paper_index});
    v[spool::kCopies] = o.copies;
    v[spool::kScale] = spool::scale_value(o.scale);
    v[spool::kRotation] = o.rotation;
    v[spool::kPlacement] = o.placement;
    v[spool::kWindowWidth] = spool::window_size_value(o.window_x);
    v[spool::kWindowHeight] = spool::window_size_value(o.window_y);
    v[spool::kWindowColumn] = o.window_nx;
    v[spool::kWindowRow] = o.window_ny;
    // Page 3 gives a count of 1 and a list of 3; for 0 or less both stay 0, as all pages are
    // wanted.
    if (o.page > 0) {
        v[spool::kPageCount] = 1;
        v[spool::kPageList] = o.page;
    }
    return v;
}

std::string encode_spool_header(const SpoolValues& values) {
    std::string out;
    out.reserve(4 + 4 * values.size());
    append_le16(out, dad::kSpoolHeader);
    append_le16(out, static_cast<int16_t>(values.size()));
    for (int32_t v : values) append_le32(out, v);
    return out;
}

SpoolWrite write_spool_header(int fd, const SpoolValues& values) {
    const std::string bytes = encode_spool_header(values);
    unsigned char head[4];
    struct stat st {};
    // All of this must hold before the first write, as the 96 bytes would otherwise run over
    // records that are not a header.
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(bytes.size()) ||
        ::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        get_le16(head) != dad::kSpoolHeader || get_le16(head + 2) != spool::kCount)
        return {false, "its first record is not a spool header"};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A pwrite that returns 0 sets no errno, so EIO is reported for it.
        if (n <= 0) return {false, std::strerror(n < 0 ? errno : EIO)};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

SpoolWrite prepend_spool_header(const std::string& path, int fd, const SpoolValues& values) {
    auto failed = [](int err) { return SpoolWrite{false, std::strerror(err)}; };
    struct stat held {};
    if (::fstat(fd, &held) != 0) return failed(errno);
    ReplacementFile out;
    // The mask keeps the permission and set-id bits and drops the file type.
    if (!out.create(path, held.st_mode & 07777)) return failed(errno);
    // The name must still lead to the file that was read.
    struct stat named {};
    // Device and inode together identify a file; if the name now leads elsewhere, the rename would
    // destroy contents that were never copied from fd.
    if (::stat(out.target().c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return {false, "the file was replaced while it was open"};
    if (named.st_uid != ::geteuid() || named.st_gid != ::getegid()) {
        // Only a privileged run may give the file back to its owner; the mode
        // is set again, as a change of owner may clear its set-id bits.
        if (::fchown(out.fd(), named.st_uid, named.st_gid) == 0) ::fchmod(out.fd(), held.st_mode & 07777);
    }
    // The header goes first and the old records follow from fd; until commit() PATH keeps its old
    // contents.
    if (!write_all(out.fd(), encode_spool_header(values))) return failed(errno);
    if (!copy_all(fd, out.fd())) return failed(errno);
    const int placed = out.commit();
    if (placed < 0) return failed(errno);
    ::close(placed);
    return {};
}

}  // namespace tb::frontend
