/*
 * Keeps a scratch file that lives only as an open stream: create removes its name at once, and
 * read_at reads through the descriptor without moving the stream's position.
 */
#include "devices/work_file.hpp"

#include <cstdlib>
#include <unistd.h>

namespace tb {

bool WorkFile::create() {
    close();
    std::string templ = name_ + ".XXXXXX";
    const int fd = mkstemp(templ.data());
    if (fd < 0) return false;
    ::unlink(templ.c_str());
    f_ = fdopen(fd, "w+b");
    if (!f_) {
        ::close(fd);
        return false;
    }
    return true;
}

void WorkFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

bool WorkFile::read_at(unsigned char* p, std::size_t n, int64_t pos) {
    if (!f_ || pos < 0) return false;
    const int fd = fileno(f_);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, p + done, n - done, static_cast<off_t>(pos) + static_cast<off_t>(done));
        // A short read goes round again; end of file (0) fails like an error.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace tb
