// Drives run_menu frame by frame: the present hook applies the next frame's
// scripted keys and mouse, and every event lands in a log.
#pragma once

#include <allegro.h>

#include <initializer_list>
#include <vector>

#include "front/menu.h"

struct FrameInput {
  std::vector<int> keys;  // scancodes held during the frame
  int mouse_x = 0, mouse_y = 0, mouse_b = 0;
  // Clicks that go down and up before the frame, through mouse_callback.
  int clicks = 0;
};

struct LoggedEvent {
  int type;
  int id;
  bool operator==(const LoggedEvent& o) const { return type == o.type && id == o.id; }
};

// Lays out the frames, runs the menu into `target`, and reports what happened.
// When the script runs out, ESC is held so that a run never hangs; a run that
// overran presents one frame more than scripted.
struct MenuScript {
  std::vector<FrameInput> frames;
  std::vector<LoggedEvent> log;
  std::vector<int> pixel_at_probe;  // target colour at the probe, per frame
  int probe_x = 0, probe_y = 0;
  int frames_presented = 0;
  // When non-zero, the menu's clock starts at 0 and moves on this many
  // milliseconds with each frame presented.
  int frame_ms = 0;

  int run(Menu* menu, BITMAP* target);
};

// Logs events HIGHLIGHT to DRAG (not the per-frame drawing events) for the item.
void log_events_of(MenuItem* item);

void release_all_input();
