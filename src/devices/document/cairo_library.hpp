// cairo, loaded when a document is first drawn, so that the programs that
// never write one never load cairo and the font and X libraries it brings.
// The entry points the document driver calls, taken from the library by
// name; their declarations come from cairo's headers.
#pragma once
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <string>

namespace tb {

struct CairoLibrary {
    decltype(&::cairo_create) create;
    decltype(&::cairo_destroy) destroy;
    decltype(&::cairo_fill) fill;
    decltype(&::cairo_identity_matrix) identity_matrix;
    decltype(&::cairo_image_surface_create) image_surface_create;
    decltype(&::cairo_line_to) line_to;
    decltype(&::cairo_move_to) move_to;
    decltype(&::cairo_paint) paint;
    decltype(&::cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream;
    decltype(&::cairo_pdf_surface_set_metadata) pdf_surface_set_metadata;
    decltype(&::cairo_rectangle) rectangle;
    decltype(&::cairo_scale) scale;
    decltype(&::cairo_set_antialias) set_antialias;
    decltype(&::cairo_set_line_cap) set_line_cap;
    decltype(&::cairo_set_line_join) set_line_join;
    decltype(&::cairo_set_line_width) set_line_width;
    decltype(&::cairo_set_source_rgb) set_source_rgb;
    decltype(&::cairo_show_page) show_page;
    decltype(&::cairo_status) status;
    decltype(&::cairo_status_to_string) status_to_string;
    decltype(&::cairo_stroke) stroke;
    decltype(&::cairo_surface_destroy) surface_destroy;
    decltype(&::cairo_surface_finish) surface_finish;
    decltype(&::cairo_surface_status) surface_status;
    decltype(&::cairo_surface_write_to_png_stream) surface_write_to_png_stream;
    decltype(&::cairo_svg_surface_create_for_stream) svg_surface_create_for_stream;
    decltype(&::cairo_svg_surface_set_document_unit) svg_surface_set_document_unit;
};

// The library, loaded at the first call and kept for the rest of the run;
// nullptr, with the loader's reason in *error, when it is not installed or
// lacks an entry point.
const CairoLibrary* cairo_library(std::string* error = nullptr);

}  // namespace tb
