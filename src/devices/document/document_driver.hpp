// The document driver (device type 6): PDF, SVG and PNG drawn with cairo.
//
// A PDF is one file with a page per plot page; SVG and PNG are a file per
// page. Lines are stroked with round caps and joins in the pen's colour and
// width; a run of draws and moves in one pen becomes one path, stroked when
// the pen changes, a box is filled or the page ends, so that files stay
// small. Device units are 1/UNIT mm with x to the right and y down the page,
// (0, 0) its top left corner.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device.hpp"
#include "devices/document/document_config.hpp"
#include "devices/port.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tb {

struct CairoLibrary;

// Where the document's bytes go: an output port, or (tb-export) standard
// output or a file of the caller's choice.
class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    // 0 or -1; NAME is the file for this document or page.
    virtual int open(const std::string& name) = 0;
    virtual int write(const unsigned char* bytes, std::size_t count) = 0;
    // 0, or -1 when what was written cannot be completed.
    virtual int close() = 0;
    // For the output error box.
    virtual OutputPort* port() { return nullptr; }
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
    // Write status seen by the cairo stream callback.
    int write_bytes(const unsigned char* bytes, std::size_t count);

private:
    struct Stroke {
        int16_t pen = -1;
        double width = 0;
        bool operator==(const Stroke&) const = default;
    };

    void read_configuration();
    void begin_page();
    void finish_page();
    void open_file(int page);
    void close_file();
    void stroke_path();
    void use_stroke(const Stroke& s);
    Stroke stroke_for_pen() const;
    void check_output();
    void flush_output();
    [[noreturn]] void fail(const std::string& message);

    DocumentOptions options_;
    DocumentConfig config_;
    std::unique_ptr<DocumentSink> sink_;
    std::string file_name_;  // the file being written
    static constexpr std::size_t kOutputBlock = 64 * 1024;
    std::vector<unsigned char> buffer_;  // output not yet given to the sink

    const CairoLibrary* cairo_ = nullptr;  // loaded by open_device
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool page_open_ = false;
    bool write_failed_ = false;
    int pages_done_ = 0;
    double page_width_pt_ = 0, page_height_pt_ = 0;  // PDF/SVG points or PNG pixels
    double device_per_mm_ = 40;
    int32_t device_width_ = 0, device_height_ = 0;

    int16_t pen_ = 1;
    Stroke path_stroke_;  // of the open path
    bool path_open_ = false;
    std::size_t path_segments_ = 0;
    int32_t at_x_ = 0, at_y_ = 0;  // current point of the open path
};

}  // namespace tb
