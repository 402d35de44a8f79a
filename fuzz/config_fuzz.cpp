// Arbitrary bytes as TB-PLOT.CFG: both readers must cope, and a table that
// loads must be written back in a form that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/config_reader.hpp"
#include "config/plotter_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    tb::PlotterTable table;
    tb::LoadResult r = tb::parse_plotter_table(text, table);
    if (r.status == tb::LoadStatus::Loaded) {
        if (table.count < 0 || table.count > tb::kMaxPlotters) std::abort();
        tb::PlotterTable again;
        if (tb::parse_plotter_table(tb::render_plotter_table(table), again).status != tb::LoadStatus::Loaded)
            std::abort();
        if (again.count != table.count) std::abort();
        for (int i = 0; i < table.count; ++i)
            if (!(again.entries[i] == table.entries[i])) std::abort();
        tb::PlotterSelection s;
        for (int n : {0, 1, int{table.count}, table.count + 1}) tb::select_plotter(table, n, s);
    }

    // The one-entry reader must agree with the table reader.
    for (int n : {-1, 0, 1, 2, 3, 16, 17, 32767}) {
        tb::PlotterEntry e;
        tb::EntryLoad one = tb::parse_plotter_entry(text, n, e);
        if (e.config_name.size() > tb::kMaxConfigNameLength) std::abort();
        if (r.status != tb::LoadStatus::Loaded || n < 1 || n > table.count) continue;
        const tb::PlotterEntry& want = table.entries[n - 1];
        if (one.status != tb::EntryStatus::Found || e.device_type != want.device_type || e.port != want.port ||
            e.paper_code != want.paper_code)
            std::abort();
        if ((e.config_name.empty() ? std::string(tb::kNoConfigName) : e.config_name) != want.config_name)
            std::abort();
    }
    return 0;
}
