// Giving the user's terminal back on every way out.
//
// A program that puts the terminal in raw mode, or switches it to the
// alternate screen, must undo that however it ends: normally (destructors),
// by exit(), by an uncaught exception (abort) or by a signal. The RAII
// objects of the console do it on the normal paths; this module keeps a copy
// of what to undo where a signal handler and an atexit handler can reach it.
// That copy is the one piece of global state of the console layer: a signal
// handler has no other way to find it. It holds one terminal's saved modes
// and one string of bytes to write on the way out.
//
// Signals handled while anything is registered: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGABRT give the terminal back and are raised again with their
// default action, so the program still ends as the signal says. SIGTSTP
// (Ctrl+Z) gives the terminal back, stops, and on continuing puts the
// program's modes back and notes that the screen needs drawing anew.
#pragma once
#include <string_view>
#include <termios.h>

namespace tb::terminal {

// Registers the input terminal's modes: SAVED is put back on the way out,
// RAW again after a stop. Replaces an earlier registration.
void register_modes(int fd, const termios& saved, const termios& raw);
void unregister_modes();

// Registers bytes written to FD on the way out (leave the alternate screen,
// show the cursor, reset attributes) and bytes written again after a stop.
// Each is cut to 127 bytes.
void register_screen(int fd, std::string_view leave, std::string_view reenter);
void unregister_screen();

// Gives everything registered back now, as a signal would (async-signal-safe).
// The registrations stay, so the program's own clean-up still runs.
void restore_now();

// True once after the program continued from a stop: the screen must be drawn
// anew. Clears the note.
bool take_resumed();

}  // namespace tb::terminal
