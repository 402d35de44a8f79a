// The Hercules graphics card as the driver programs it: the mode control
// port (0x3B8), the 6845 display controller's registers 0..11 (index port
// 0x3B4, data port 0x3B5) and the memory at segment B000, which holds the
// graphics page 0 and, in text mode, the 80 x 25 character cells.
#pragma once
#include <array>
#include <cstdint>

#include "platform/video/hercules_framebuffer.hpp"

namespace tb::hercules {

using ControllerTable = std::array<uint8_t, 12>;

constexpr ControllerTable kGraphicsTable = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr ControllerTable kTextTable = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

// Mode control port values.
constexpr uint8_t kGraphicsDisplayOff = 0x02;
constexpr uint8_t kGraphicsPage0On = 0x0A;
constexpr uint8_t kTextDisplayOff = 0x20;
constexpr uint8_t kTextOnBlinking = 0x28;

constexpr int kTextCells = 2000;
constexpr uint16_t kBlankCell = 0x0720;  // a blank of attribute 7

struct HerculesCard {
    uint8_t mode_control = 0;
    ControllerTable controller{};
    video::HerculesFramebuffer memory;

    void load_controller(const ControllerTable& table) { controller = table; }
    bool graphics() const { return (mode_control & 0x02) != 0; }
    bool display_on() const { return (mode_control & 0x08) != 0; }
    // Text cell I as the card holds it: character byte, then attribute.
    uint16_t text_cell(int i) const {
        const auto m = memory.memory();
        return static_cast<uint16_t>(m[2 * i] | (m[2 * i + 1] << 8));
    }
};

}  // namespace tb::hercules
