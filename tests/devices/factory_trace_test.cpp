/*
 * Checks which driver object each device type gets, and that the trace wrapper logs calls while
 * passing them on. For the trace, a recording driver sits inside the wrapper and notes its calls
 * in a list owned by the test, which is then compared with the trace file. TB_TRACE has to be set
 * before wrapping, because without it the driver comes back unwrapped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/exit_request.hpp"
#include "device_test_support.hpp"
#include "devices/driver_factory.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "devices/pen_path/pen_path_driver.hpp"
#include "devices/trace_driver.hpp"

namespace tb {
namespace {

using test::DriverHarness;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;

// The pen plotters' drivers come behind the pen path of each page.
TEST(DriverFactory, GivesTheHpglDriverAndNothingForTypesWithoutOne) {
    DriverHarness h(5);
    for (int type = -1; type <= 6; ++type) {
        auto d = make_driver(type, h.ctx());
        EXPECT_EQ(d != nullptr, device_type_has_driver(type)) << type;
        auto* path = dynamic_cast<PenPathDriver*>(d.get());
        EXPECT_EQ(path != nullptr, type >= 2 && type <= 4) << type;
        // The check on path comes first because inner() needs an object; for types outside 2 to 4
        // both sides are then false.
        EXPECT_EQ(path && dynamic_cast<HpglDriver*>(&path->inner()) != nullptr, type == 2) << type;
    }
}

// Records the calls it gets, and changes the description as a driver does.
class RecordingDriver : public DeviceDriver {
public:
    // The list is held by reference and must outlive the driver, so it can still be read once the
    // wrapper has destroyed it.
    RecordingDriver(DeviceContext ctx, std::vector<std::string>& calls) : DeviceDriver(ctx), calls_(calls) {}
    void open_device() override { calls_.push_back("open"); }
    void set_scaling() override {
        calls_.push_back("scale");
        ctx_.desc.scaling_done = 1;
    }
    void move_to(int32_t x, int32_t y) override { calls_.push_back("m" + std::to_string(x) + "," + std::to_string(y)); }
    void draw_to(int32_t x, int32_t y) override { calls_.push_back("d" + std::to_string(x) + "," + std::to_string(y)); }
    void select_pen(int16_t p) override { calls_.push_back("p" + std::to_string(p)); }
    void end_page(int16_t k) override {
        calls_.push_back("e" + std::to_string(k));
        // Page end 3 plays a driver that ends the plot; the call is recorded before the throw.
        if (k == 3) throw ExitRequest{2};
    }
    void close_device() override { calls_.push_back("close"); }
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        // Notes just the sum, so the box 1 2 3 4 becomes f10; the trace text shows the four values
        // in order.
        calls_.push_back("f" + std::to_string(x1 + y1 + x2 + y2));
    }

private:
    std::vector<std::string>& calls_;
};

TEST(TraceDriver, LogsEveryCallInOrderAndForwardsIt) {
    ScratchDir dir;
    DriverHarness h(5);
    std::vector<std::string> calls;
    {
        ScopedEnv env("TB_TRACE", std::nullopt);
        auto inner = std::make_unique<RecordingDriver>(h.ctx(), calls);
        // Taken before the move empties inner, to show that the very same object is handed back.
        auto* raw = inner.get();
        EXPECT_EQ(wrap_with_trace_if_asked(std::move(inner), h.ctx()).get(), raw);
        EXPECT_EQ(wrap_with_trace_if_asked(nullptr, h.ctx()), nullptr);
    }
    {
        ScopedEnv env("TB_TRACE", "trace.log");
        auto d = wrap_with_trace_if_asked(std::make_unique<RecordingDriver>(h.ctx(), calls), h.ctx());
        d->open_device();
        d->set_scaling();
        d->select_pen(15);
        // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int.
        d->move_to(-2147483647 - 1, 7);
        d->draw_to(2147483647, -7);
        d->fill_box(1, 2, 3, 4);
        d->end_page(4);
        EXPECT_FALSE(std::filesystem::exists("trace.log"));  // put in place when complete
        d->close_device();
        // Read while d still exists, so close_device itself must have put the file in place.
        EXPECT_EQ(read_file("trace.log"),
                  "open_device\nset_scaling\nselect_pen 15\nmove_to -2147483648 7\ndraw_to 2147483647 -7\n"
                  "fill_box 1 2 3 4\nend_page 4\nclose_device\n");
    }
    EXPECT_EQ(h.desc.scaling_done, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "scale", "p15", "m-2147483648,7", "d2147483647,-7", "f10",
                                               "e4", "close"}));
    {
        // A plot that ends before close_device keeps its trace, up to the call that ended it.
        ScopedEnv env("TB_TRACE", "trace.log");
        auto d = wrap_with_trace_if_asked(std::make_unique<RecordingDriver>(h.ctx(), calls), h.ctx());
        d->open_device();
        EXPECT_THROW(d->end_page(3), ExitRequest);
        EXPECT_EQ(read_file("trace.log").substr(0, 12), "open_device\n");  // the earlier trace until then
    }
    // Leaving the block destroyed d, which put the unfinished trace in place of the earlier one.
    EXPECT_EQ(read_file("trace.log"), "open_device\nend_page 3\n");

    ScopedEnv env("TB_TRACE", "no-such-dir/trace.log");
    // A trace file that cannot be created fails at wrapping, before any driver call.
    EXPECT_THROW(wrap_with_trace_if_asked(std::make_unique<RecordingDriver>(h.ctx(), calls), h.ctx()), Error);
}

}  // namespace
}  // namespace tb
