/*
 * Fills a table of cairo function pointers from the shared library at run time and hands the same
 * table to each caller. The first call does the loading; later ones only read the kept result, so
 * a failed load is not tried again in the same run. Callers must test for nullptr before drawing.
 */
#include "devices/document/cairo_library.hpp"

#include "common/shared_library.hpp"

namespace tb {

const CairoLibrary* cairo_library(std::string* error) {
    // Loaded once for the process, as the dynamic loader itself keeps it.
    static const LoadedTable<CairoLibrary> loaded =
        LoadedTable<CairoLibrary>::load("libcairo.so.2", [](SharedLibrary& lib, CairoLibrary& t) {
            // Each name must go with its own field. Some entry points share a signature, as
            // cairo_fill and cairo_stroke do, so the compiler cannot notice if two are swapped. A
            // new entry point needs a field in CairoLibrary and a line here.
            lib.take("cairo_create", t.create);
            lib.take("cairo_destroy", t.destroy);
            lib.take("cairo_fill", t.fill);
            lib.take("cairo_identity_matrix", t.identity_matrix);
            lib.take("cairo_image_surface_create", t.image_surface_create);
            lib.take("cairo_line_to", t.line_to);
            lib.take("cairo_move_to", t.move_to);
            lib.take("cairo_paint", t.paint);
            lib.take("cairo_pdf_surface_create_for_stream", t.pdf_surface_create_for_stream);
            lib.take("cairo_pdf_surface_set_metadata", t.pdf_surface_set_metadata);
            lib.take("cairo_rectangle", t.rectangle);
            lib.take("cairo_scale", t.scale);
            lib.take("cairo_set_antialias", t.set_antialias);
            lib.take("cairo_set_line_cap", t.set_line_cap);
            lib.take("cairo_set_line_join", t.set_line_join);
            lib.take("cairo_set_line_width", t.set_line_width);
            lib.take("cairo_set_source_rgb", t.set_source_rgb);
            lib.take("cairo_show_page", t.show_page);
            lib.take("cairo_status", t.status);
            lib.take("cairo_status_to_string", t.status_to_string);
            lib.take("cairo_stroke", t.stroke);
            lib.take("cairo_surface_destroy", t.surface_destroy);
            lib.take("cairo_surface_finish", t.surface_finish);
            lib.take("cairo_surface_status", t.surface_status);
            lib.take("cairo_surface_write_to_png_stream", t.surface_write_to_png_stream);
            lib.take("cairo_svg_surface_create_for_stream", t.svg_surface_create_for_stream);
            lib.take("cairo_svg_surface_set_document_unit", t.svg_surface_set_document_unit);
        });
    // Asked on every call, so later callers can get the reason for a failure too.
    return loaded.get(error);
}

}  // namespace tb
