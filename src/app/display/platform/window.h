// How the game meets the library's X11 window driver. That driver queues what
// it draws and leaves the sending to its background thread, and that thread
// makes a round trip to the X server at every look for events. System calls
// are most of what the game costs the processor, so both are trimmed here.
// Without a window (headless runs) these do nothing.
#pragma once

// Sends the window's queued drawing to the display at once.
void flush_display();
// From now on the background thread reads the window's events with a plain
// non-blocking read, and hands them to the library's own handling only when
// there are some. Call once the graphics mode is set.
void look_for_window_events_cheaply();

// The class, instance name and icon the desktop knows the window by: the
// first before the library starts (it makes the window then: class, name and
// the older icon picture), the second once the graphics mode is set (the
// icon at every size, which today's desktops read).
void prepare_window_identity();
void set_window_icons();

// Titles the window: the library's WM_NAME, and for today's desktops
// _NET_WM_NAME in UTF-8 beside the process id and the machine
// (_NET_WM_PID, WM_CLIENT_MACHINE), by which a window manager can offer to
// end a game that stopped answering. Call once the graphics mode is set.
void name_window(const char* title);
