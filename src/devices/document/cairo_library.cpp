#include "devices/document/cairo_library.hpp"

#include <dlfcn.h>

namespace tb {

namespace {

constexpr const char* kLibraryName = "libcairo.so.2";

struct Loaded {
    CairoLibrary lib{};
    bool ok = false;
    std::string error;
};

template <typename F>
bool take(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(::dlsym(handle, name));
    if (!out && error.empty()) error = std::string(kLibraryName) + " has no " + name;
    return out != nullptr;
}

Loaded load() {
    Loaded l;
    void* h = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = ::dlerror();
        l.error = why ? why : std::string("cannot load ") + kLibraryName;
        return l;
    }
    CairoLibrary& c = l.lib;
    bool ok = true;
#define TB_CAIRO_ENTRY(name) ok = take(h, "cairo_" #name, c.name, l.error) && ok
    TB_CAIRO_ENTRY(create);
    TB_CAIRO_ENTRY(destroy);
    TB_CAIRO_ENTRY(fill);
    TB_CAIRO_ENTRY(identity_matrix);
    TB_CAIRO_ENTRY(image_surface_create);
    TB_CAIRO_ENTRY(line_to);
    TB_CAIRO_ENTRY(move_to);
    TB_CAIRO_ENTRY(paint);
    TB_CAIRO_ENTRY(pdf_surface_create_for_stream);
    TB_CAIRO_ENTRY(pdf_surface_set_metadata);
    TB_CAIRO_ENTRY(rectangle);
    TB_CAIRO_ENTRY(scale);
    TB_CAIRO_ENTRY(set_antialias);
    TB_CAIRO_ENTRY(set_line_cap);
    TB_CAIRO_ENTRY(set_line_join);
    TB_CAIRO_ENTRY(set_line_width);
    TB_CAIRO_ENTRY(set_source_rgb);
    TB_CAIRO_ENTRY(show_page);
    TB_CAIRO_ENTRY(status);
    TB_CAIRO_ENTRY(status_to_string);
    TB_CAIRO_ENTRY(stroke);
    TB_CAIRO_ENTRY(surface_destroy);
    TB_CAIRO_ENTRY(surface_finish);
    TB_CAIRO_ENTRY(surface_status);
    TB_CAIRO_ENTRY(surface_write_to_png_stream);
    TB_CAIRO_ENTRY(svg_surface_create_for_stream);
    TB_CAIRO_ENTRY(svg_surface_set_document_unit);
#undef TB_CAIRO_ENTRY
    l.ok = ok;
    return l;
}

}  // namespace

const CairoLibrary* cairo_library(std::string* error) {
    // Loaded once for the process, as the dynamic loader itself keeps it.
    static const Loaded loaded = load();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.lib : nullptr;
}

}  // namespace tb
