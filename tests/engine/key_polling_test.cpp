// How often the interpreter looks at the keyboard between records.
#include "engine/keyboard.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tb::engine {
namespace {

TEST(KeyPolling, AfterTheFirstRecordThenEvery1024RecordsOr20Milliseconds) {
    KeyPolling p;
    EXPECT_TRUE(p.due());  // a key already waiting stops even a short plot
    // In a burst of records (well under 20 ms): the 1024th after the look.
    int looks = 0, at = 0;
    for (int r = 1; r <= 2048; ++r)
        if (p.due()) ++looks, at = at ? at : r;
    if (looks == 2) {
        EXPECT_EQ(at, 1024);
    } else {
        // A slow machine: the clock asked first, never later than 1024.
        EXPECT_GE(looks, 2);
    }
    // After a pause longer than 20 ms, within the next 32 records.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    int waited = 0;
    while (!p.due()) ++waited;
    EXPECT_LT(waited, 32);
}

}  // namespace
}  // namespace tb::engine
