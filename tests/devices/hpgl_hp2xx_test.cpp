// An independent HP-GL reader accepts what the driver writes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "device_test_support.hpp"
#include "devices/hpgl/hpgl_driver.hpp"

namespace tb {
namespace {

using test::DriverHarness;
using test::read_file;
using test::ScratchDir;
using test::write_file;

// The rectangle drawn with pen 1 spans 1000 to 9000 by 1000 to 7000 and the diagonal of pen 2
// stays inside it, so the reported range comes from the rectangle alone.
TEST(HpglWithHp2xx, ReadsTheDriversOutput) {
    // A non-zero status from the shell means that the command was not found; the test is then
    // skipped instead of failed.
    if (system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
    ScratchDir dir;
    write_file("tb-hpgl.cfg", "P1-P2 80 320 10080 7520\nPAGE AUTOFEED\nEND\n");
    DriverHarness h(5);
    HpglDriver d(h.ctx());
    d.open_device();
    d.set_scaling();
    d.select_pen(1);
    d.move_to(1000, 1000);
    d.draw_to(9000, 1000);
    d.draw_to(9000, 7000);
    d.draw_to(1000, 7000);
    d.draw_to(1000, 1000);
    d.select_pen(2);
    d.move_to(1500, 1200);
    d.draw_to(8500, 6500);
    d.end_page(kEndPageLast);
    d.close_device();

    ASSERT_EQ(system("hp2xx -m png -f plot.png hpgl01.out >hp2xx.log 2>&1"), 0) << read_file("hp2xx.log");
    const std::string log = read_file("hp2xx.log");
    EXPECT_NE(log.find("Coordinate range: (1000, 1000) ... (9000, 7000)"), std::string::npos) << log;
    EXPECT_NE(log.find("Pens used: 1 2"), std::string::npos) << log;
    // The eight-byte PNG signature: a zero exit status alone would not show that an image was
    // written.
    EXPECT_EQ(read_file("plot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace tb
