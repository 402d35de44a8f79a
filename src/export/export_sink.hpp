// Where tb-export's document goes: standard output, a device or FIFO named
// by -o (written into, never replaced), or files. Files are written beside
// their names and put in place together once the whole plot is drawn, so a
// failed export leaves every earlier document exactly as it was.
//
// SVG and PNG are a file per page: the first page is OUT until a second
// comes, which makes it OUT01 and is itself OUT02. Standard output, a
// device or a FIFO takes one such page only; the page is held back until
// the plot ends, so that a plot of more pages is refused with nothing sent.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/replacement_file.hpp"
#include "devices/document/document_driver.hpp"

namespace tb::exporter {

class ExportSink final : public DocumentSink {
public:
    // OUTPUT is "-" or the document's name; PER_PAGE for SVG and PNG.
    // COMMITTED is told the files put in place, in page order.
    ExportSink(std::string output, bool per_page, std::vector<std::string>& committed);
    ~ExportSink() override;

    int open(const std::string& name) override;
    int write(const unsigned char* bytes, std::size_t count) override;
    int close() override;
    int finish() override;
    std::string error() const override { return error_; }

private:
    struct Page {
        std::string name;
        std::unique_ptr<ReplacementFile> file;  // none: held in hold_fd_
    };
    int fail(const std::string& what, const std::string& name, int err);
    int flush();
    int renumber_first();

    std::string output_;
    bool per_page_;
    std::vector<std::string>& committed_;
    bool to_stdout_;
    std::vector<Page> pages_;
    int hold_fd_ = -1;  // the one page for standard output, a device or a FIFO
    int fd_ = -1;       // where write() goes
    std::string block_;
    std::string error_;
};

}  // namespace tb::exporter
