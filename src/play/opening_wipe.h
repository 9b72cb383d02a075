// The opening wipe: the new game's first picture sweeps in from the right
// edge, with a mirrored strip of the old picture turned over beside it.
#pragma once

#include <allegro.h>

#include "app/base/resource.h"
#include "app/loop/tick_loop.h"

struct WipeState {
  double speed_step = 0.0;  // added to the speed every tick
  double speed = 1.0;       // pixels gained per tick before truncation
  int width = 0;            // of the revealed strip at the right edge
};

WipeState start_wipe(int screen_width);
void wipe_step(WipeState& state);
bool wipe_covers(const WipeState& state, int screen_width);
// Draws the turned-over strip, the revealed part of `frame` and the three edge
// lines into `target`, which keeps the old picture everywhere else.
void draw_wipe(BITMAP* target, const WipeState& state, BITMAP* old_picture, BITMAP* frame);

class OpeningWipeScreen : public TickScreen {
 public:
  // Copies g_back_buffer as the old picture; `frame` stays the caller's.
  explicit OpeningWipeScreen(BITMAP* frame);
  void step() override;
  bool ended_by_ticks() const override;
  void draw() override;
  bool finished() const override { return false; }
  const WipeState& state() const { return wipe; }

 private:
  BITMAP* frame;
  BitmapPtr old_picture;
  int screen_w;
  WipeState wipe;
};

// Reveals `frame` over what g_back_buffer shows; KEY_ESC cuts it short.
void opening_wipe(BITMAP* frame);
