// The spool header values and the in-place write that never touches a file
// whose first record is not a spool header.
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <unistd.h>

#include "frontend/spool_header.hpp"
#include "vaze_fixture.hpp"

using namespace tb;

namespace {

class SpoolHeader : public test::VazeTest {};

TEST_F(SpoolHeader, ValuesFromTheOptions) {
    frontend::Options o;
    o.plotter_number = 3;
    o.device_type = 4;
    o.port = 1;
    o.roll = 1;
    o.paper_index = 3;
    o.copies = -2;
    o.scale = 0.5;
    o.rotation = 1;
    o.placement = 9;
    o.window_x = 297.5;
    o.window_y = 30.09;
    o.window_nx = 2;
    o.window_ny = -1;
    o.page = 7;
    const frontend::SpoolValues v = frontend::spool_values(o);
    const frontend::SpoolValues expected{3, 4, 1, 103, -2, 50, 1, 9, 2975, 300, 2, -1, 1, 7};
    EXPECT_EQ(v, expected);

    frontend::Options d;  // defaults: scale not set, no page requested
    d.page = -4;
    EXPECT_EQ(frontend::spool_values(d), (frontend::SpoolValues{0, 0, 0, 0, 0, -100, 0, -1}));
    d.scale = 1e12;  // link mode takes what comes: kept within 32 bits
    EXPECT_EQ(frontend::spool_values(d)[5], 2147483647);
    d.scale = 0.0;
    EXPECT_EQ(frontend::spool_values(d)[5], 0);
}

// Scale (x 100) and window sizes (x 10) are cut, not rounded, to whole units.
TEST_F(SpoolHeader, FractionsAreCutOff) {
    struct Case {
        double scale, window_x, window_y;
        int32_t scale_value, x_value, y_value;
    } cases[] = {
        {0.556, 30.06, 420.99, 55, 300, 4209},
        {99.999, 100.07, 297.59, 9999, 1000, 2975},
        {0.019, 30.95, 31.57, 1, 309, 315},
        {-1.0, 0.0, 0.0, -100, 0, 0},
    };
    for (const Case& c : cases) {
        frontend::Options o;
        o.scale = c.scale;
        o.window_x = c.window_x;
        o.window_y = c.window_y;
        const frontend::SpoolValues v = frontend::spool_values(o);
        EXPECT_EQ((std::array{v[5], v[8], v[9]}), (std::array{c.scale_value, c.x_value, c.y_value})) << c.scale;
    }
}

TEST_F(SpoolHeader, WrittenInPlaceOnlyOverASpoolHeader) {
    frontend::SpoolValues v{};
    v[0] = 2;
    v[5] = -100;
    const std::string plot = test::dad_plot();
    struct Case {
        std::string bytes;
        bool written;
    } cases[] = {
        {plot, true},
        {plot.substr(96), false},                   // begins with a page start
        {plot.substr(0, 95), false},                // cut inside the header
        {std::string("\xe8\x03\x16\x00", 4) + plot.substr(4, 88) + plot.substr(96), false},  // 22 values
        {"", false},
    };
    for (const Case& c : cases) {
        test::write_file(home_ / "p.dad", c.bytes);
        const int fd = ::open((home_ / "p.dad").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        const frontend::SpoolWrite w = frontend::write_spool_header(fd, v);
        ::close(fd);
        EXPECT_EQ(w.ok, c.written) << c.bytes.size();
        const std::string after = test::read_file(home_ / "p.dad");
        if (c.written) {
            EXPECT_EQ(after, frontend::encode_spool_header(v) + c.bytes.substr(96));
            EXPECT_EQ(header_of(home_ / "p.dad"), std::vector<int32_t>(v.begin(), v.end()));
        } else {
            EXPECT_EQ(after, c.bytes);
        }
    }
}

TEST_F(SpoolHeader, PutInFrontThroughTheNameThatLeadsToTheOpenFile) {
    frontend::SpoolValues v{};
    v[0] = 4;
    const std::string bare = test::dad_plot().substr(96);
    test::write_file(home_ / "real.dad", bare);
    test::fs::create_symlink("real.dad", home_ / "link.dad");
    const int fd = ::open((home_ / "real.dad").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);

    // A name that leads to another file: refused, both files as they were.
    test::write_file(home_ / "other.dad", bare);
    const frontend::SpoolWrite refused = frontend::prepend_spool_header("other.dad", fd, v);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "the file was replaced while it was open");
    EXPECT_EQ(test::read_file(home_ / "other.dad"), bare);

    // Through a symbolic link the linked file is rewritten; the link stays.
    const frontend::SpoolWrite w = frontend::prepend_spool_header("link.dad", fd, v);
    ::close(fd);
    EXPECT_TRUE(w.ok) << w.error;
    EXPECT_TRUE(test::fs::is_symlink(home_ / "link.dad"));
    EXPECT_EQ(test::read_file(home_ / "real.dad"), frontend::encode_spool_header(v) + bare);
    EXPECT_EQ(std::distance(test::fs::directory_iterator(home_), test::fs::directory_iterator()), 4);
}

}  // namespace
