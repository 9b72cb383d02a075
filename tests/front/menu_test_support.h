// Drives run_menu frame by frame: the present hook writes down what the
// frame left on the screen and applies the next frame's scripted keys, pad
// and mouse.
#pragma once

#include <allegro.h>

#include <string>
#include <vector>

#include "front/menu.h"

struct FrameInput {
  std::vector<int> keys;  // scancodes held during the frame
  int mouse_x = 0, mouse_y = 0, mouse_b = 0;
  // Clicks that go down and up before the frame, through mouse_callback.
  int clicks = 0;
  // The pad's presses logged before the frame, in order.
  std::vector<int> pads = {};
};

// Lays out the frames, runs the menu into `target`, and reports what each
// frame showed. When the script runs out, ESC is held so that a run never
// hangs; a run that overran presents one frame more than scripted.
struct MenuScript {
  std::vector<FrameInput> frames;
  // The items' states as each frame left them, one letter an item in the
  // menu's order: n(ormal), h(ighlighted), p(ressed).
  std::vector<std::string> states;
  std::vector<int> pixel_at_probe;  // target colour at the probe, per frame
  int probe_x = 0, probe_y = 0;
  int frames_presented = 0;
  // When non-zero, the menu's clock starts at 0 and moves on this many
  // milliseconds with each frame presented.
  int frame_ms = 0;

  int run(Menu* menu, BITMAP* target);
};

void release_all_input();
