// The X11 window driver queues what it draws and leaves the sending to its
// background thread, which looks at the window only every few ticks.
// Flushing after each frame shows the frame at once.
#pragma once

// Sends the window's queued drawing to the display; nothing elsewhere.
void flush_display();
