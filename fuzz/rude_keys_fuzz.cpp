// Arbitrary bytes typed into tb-rude: its command window and the dialogs of
// every plotter type, editing a table of four plotters that is written back
// at END. The file it leaves must read back as a plotter table.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/exit_request.hpp"
#include "config/plotter_table.hpp"
#include "fuzz_scratch.hpp"
#include "key_stream.hpp"
#include "rude/rude_app.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > tb::fuzz::kMaxKeyBytes) return 0;
    tb::fuzz::enter_scratch_directory("rude");
    const std::string_view before = "4\n0 -1 0\n2 5 0 tb-hpgl.cfg\n3 0 103 cc.cfg\n5 3 1 tb-prpl.cfg\n";
    tb::fuzz::write_text("tb-plot.cfg", before);
    int status = -1;
    tb::fuzz::with_keys(std::string_view(reinterpret_cast<const char*>(data), size), [&](tb::Console& console) {
        tb::rude::RudeState state(console);
        try {
            status = tb::rude::run_rude(state);
        } catch (const tb::ExitRequest& r) {
            status = r.status;
        }
    });
    if (status < 0 || status > 2) std::abort();
    std::ifstream in("tb-plot.cfg", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tb::PlotterTable table;
    if (tb::parse_plotter_table(after, table).status != tb::LoadStatus::Loaded) std::abort();
    return 0;
}
