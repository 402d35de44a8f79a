// Pictures drawn inside the user's terminal: the framebuffer turned into the
// bytes of a terminal's graphics protocol.
//   sixel  the picture as a DCS sixel string in the framebuffer's own palette
//          (up to 256 colours), bands of six rows, runs of a column pattern
//          counted ("!n");
//   kitty  the picture as PNG, in base64, sent in chunks of kChunk bytes of
//          the kitty graphics protocol under one image id, so that the next
//          picture replaces it.
// Inside tmux every sequence is wrapped for tmux's passthrough.
#pragma once
#include <string>
#include <string_view>

#include "platform/video/framebuffer.hpp"
#include "platform/video/video_settings.hpp"

namespace tb::video {

// The framebuffer as the terminal gets it: at the display's shape (rows
// repeated as in png pictures) when SHAPE asks, then every pixel made a
// SCALE x SCALE block (SCALE at least 1).
IndexedImage terminal_picture(const Framebuffer& fb, PictureShape shape, int scale);

std::string encode_sixel(const IndexedImage& picture);

namespace kitty {
inline constexpr std::size_t kChunk = 4096;  // base64 bytes per escape sequence
inline constexpr int kImageId = 1;
}  // namespace kitty

std::string base64(std::string_view bytes);

// Transmits PNG as image ID and shows it at the cursor, which stays where it
// is; the terminal sends no answers.
std::string kitty_transmit(std::string_view png, int id = kitty::kImageId);
// Deletes image ID and its picture (and frees its data).
std::string kitty_delete(int id = kitty::kImageId);

// ESCAPE_SEQUENCES wrapped for tmux's passthrough: each sequence (a string
// sequence up to its ST, or what is left) as ESC P tmux ; with every ESC
// doubled, then ESC \. A sequence is never cut: tmux may write its own bytes
// between two passthroughs, which would end a picture cut in two.
std::string tmux_passthrough(std::string_view escape_sequences);
// ESCAPE_SEQUENCES as they go to the terminal: through tmux's passthrough
// when TMUX, else as they are.
std::string for_terminal(std::string_view escape_sequences, bool tmux);

}  // namespace tb::video
