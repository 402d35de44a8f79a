// What the engine hands a driver besides the device description: its text
// and solid-shading flags as they change, and its keyboard check with the
// interrupt box.
#include <gtest/gtest.h>

#include "devices/device_test_support.hpp"
#include "engine/engine.hpp"
#include "engine/null_driver.hpp"

namespace tb {
namespace {

TEST(EngineActivity, DriversSeeTheEngineFlagsAndKeyboardCheck) {
    test::TestConsole con("\x1b" "a" "\x1b" "\x1b");
    engine::Engine e(con.console());
    e.job.device_type = 5;
    e.driver = std::make_unique<engine::NullDriver>(e.device_context());
    const DeviceContext ctx = e.device_context();

    EXPECT_FALSE(ctx.engine.drawing_text());
    EXPECT_FALSE(ctx.engine.shading_solid());
    e.draw.text_being_drawn = 1;
    EXPECT_TRUE(ctx.engine.drawing_text());
    EXPECT_FALSE(ctx.engine.shading_solid());
    e.draw.text_being_drawn = 0;
    e.draw.solid_shading = 1;
    EXPECT_TRUE(ctx.engine.shading_solid());
    EXPECT_FALSE(ctx.engine.drawing_text());

    // Escape shows the box; another key goes on, a second Escape aborts.
    EXPECT_FALSE(ctx.engine.interrupted());
    EXPECT_NE(con.output().find("CONTINUING PLOT."), std::string::npos);
    EXPECT_TRUE(ctx.engine.interrupted());
    EXPECT_NE(con.output().find("PLOT ABORTED."), std::string::npos);
    EXPECT_FALSE(ctx.engine.interrupted());  // no key waiting

    // A context made outside the engine: no flags, no interruption.
    const EngineActivity none;
    EXPECT_FALSE(none.drawing_text() || none.shading_solid() || none.interrupted());
}

}  // namespace
}  // namespace tb
