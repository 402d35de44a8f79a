// The document driver (device type 6): PDF, SVG and PNG by writers of our
// own (document_writer.hpp).
//
// A PDF is one file with a page per plot page; SVG and PNG are a file per
// page. Lines are drawn with round ends and joins in the pen's colour and
// width; a run of draws in one pen is one path. Solid shading is filled as
// rectangles, so that its edges lie where the area's do. Device units are
// 1/UNIT mm with x to the right and y down the page, (0, 0) its top left
// corner.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device.hpp"
#include "devices/document/document_config.hpp"
#include "devices/document/document_writer.hpp"
#include "devices/port.hpp"

namespace tb {

// Where the document's bytes go: an output port, or (tb-export) standard
// output or a file of the caller's choice.
class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    // 0 or -1; NAME is the file for this document or page.
    virtual int open(const std::string& name) = 0;
    virtual int write(const unsigned char* bytes, std::size_t count) = 0;
    // The file is complete: 0, or -1 when what was written cannot be
    // completed.
    virtual int close() = 0;
    // After the last file: every file put in place. 0 or -1.
    virtual int finish() { return 0; }
    // For the output error box.
    virtual OutputPort* port() { return nullptr; }
    // What failed, naming the file and the system's reason.
    virtual std::string error() const { return {}; }
};

// What a caller outside the plotter table sets instead of tb-doc.cfg's
// values or the port's file names.
struct DocumentOptions {
    PortOptions port;
    // Set: this configuration file in place of the plotter table's (empty:
    // none, the defaults).
    std::optional<std::string> config_file;
    // Applied over the configuration file.
    std::function<void(DocumentConfig&)> adjust_config;
    // Makes the sink in place of the plotter table's port.
    std::function<std::unique_ptr<DocumentSink>()> make_sink;
    // The file name of a page (1-based) of a multi-file document; empty: the
    // port file names plot.pdf, plot01.svg, plot01.png ...
    std::function<std::string(DocumentFormat, int page)> file_name;
    // Told each file once it is complete.
    std::function<void(const std::string&)> on_file_done;
    // The document's title (empty: the plot file's name) and creator
    // (empty: "tb-plot VERSION").
    std::string title, creator;
    // What a too large PNG page asks the user to lower.
    std::string resolution_name = "the RESOLUTION";
};

class DocumentDriver : public DeviceDriver {
public:
    static constexpr const char* kDefaultConfigFile = "tb-doc.cfg";

    explicit DocumentDriver(DeviceContext ctx, DocumentOptions options = {});
    ~DocumentDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

    // "plot.pdf", "plot01.svg", "plot02.png", ...
    static std::string port_file_name(DocumentFormat format, int page);

    const DocumentConfig& config() const { return config_; }
    int pages_done() const { return pages_done_; }

private:
    // Consecutive solid spans of one width and pen, gathered into one
    // rectangle.
    struct SolidRun {
        int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        int pen = -1;
    };

    void read_configuration();
    void begin_page();
    void finish_page();
    void open_file(int page);
    void close_file();
    void solid_span(int32_t xa, int32_t xb, int32_t y);
    void flush_solid();
    bool write_bytes(std::string_view bytes);
    void check_output();
    [[noreturn]] void fail(const std::string& message);
    [[noreturn]] void sink_failure(bool opening);

    DocumentOptions options_;
    DocumentConfig config_;
    std::unique_ptr<DocumentSink> sink_;
    std::unique_ptr<DocumentWriter> writer_;
    std::string file_name_;  // the file being written
    bool file_open_ = false;
    bool page_open_ = false;
    bool write_failed_ = false;
    int pages_done_ = 0;
    DocumentPage page_;

    int pen_ = 1;           // as drawn (pens mapped by the configuration)
    int writer_pen_ = -1;   // the writer's
    bool joined_ = false;   // the writer's line ends at (at_x_, at_y_)
    int32_t at_x_ = 0, at_y_ = 0;
    SolidRun solid_;
};

}  // namespace tb
