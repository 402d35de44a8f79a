// SDL key events into PC keys: the scan code from the key's place on the
// keyboard (as the PC's own keyboard reports it), the character from the key
// the layout puts there, with Shift, Caps Lock and Ctrl as a US keyboard
// applies them.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/key.hpp"

namespace tb::video {

// scancode: SDL_Scancode; keycode: SDL_Keycode; mod: SDL_Keymod bits.
// Nothing for keys the PC keyboard has no code for (Shift alone, ...).
std::optional<Key> pc_key_from_sdl(int scancode, int32_t keycode, uint16_t mod);

}  // namespace tb::video
