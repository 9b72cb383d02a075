// The game-over sequence: a sprite flies up, the game's last picture is cut
// twice (paper sound and a stamp the second time), then falls away and
// uncovers a picture that stays for two seconds.
#pragma once

#include <allegro.h>

#include "app/base/resource.h"
#include "app/loop/tick_loop.h"

enum GameOverPhase { PHASE_FLIGHT = 0, PHASE_CUTTING = 1, PHASE_FALLING = 2, PHASE_HOLD = 3 };

// The cut a tick made, if any; the screen applies it to its copy of the
// picture, since the logic owns no bitmap.
enum GameOverCut { NO_CUT = 0, FIRST_CUT = 1, SECOND_CUT = 2 };

struct GameOverState {
  // The flying sprite, pixels and pixels per tick.
  float x = 0.0f, y = 0.0f;
  float vx = 0.0f, vy = 0.0f;
  float ax = 0.0f, ay = 0.0f;
  int phase = PHASE_FLIGHT;
  int countdown = 0;   // ticks to the next cutting step
  int cuts = 0;        // 0..2; the sprite is slot SLOT_FLYER_0 + cuts
  float band = 0.0f;   // height of the band removed by the current cut
  float slide = 0.0f;  // how far the sheet has fallen
  int hold = 0;        // ticks left in the hold
  bool done = false;
};

// `flyer_width` is the width of the first flying sprite.
GameOverState start_game_over(int flyer_width);
GameOverCut game_over_step(GameOverState& state);
int flyer_slot(const GameOverState& state);

// Rebuilds `sheet` from `clean` with a band of `band` pixels cut out of the
// middle and the two halves closed up, leaving mask colour at top and bottom.
void cut_sheet(BITMAP* sheet, BITMAP* clean, int band);
// Where the stamp lands on the sheet: centred under the sprite, 100 pixels down.
void stamp_position(const GameOverState& state, int flyer_width, int stamp_w, int stamp_h, int* x,
                    int* y);
// Draws a frame of the sequence into `target`; reads g_images for the sprite.
void draw_game_over(BITMAP* target, const GameOverState& state, BITMAP* sheet, BITMAP* picture);

class GameOverScreen : public TickScreen {
 public:
  // Copies g_back_buffer twice and loads "paper.wav" (silence when missing);
  // `picture` stays the caller's.
  explicit GameOverScreen(BITMAP* picture);
  void step() override;
  void draw() override;
  void after_draw() override;
  bool finished() const override { return state_.done; }
  const GameOverState& state() const { return state_; }

 private:
  BITMAP* picture;
  BitmapPtr sheet;
  BitmapPtr clean_copy;
  GameOverState state_;
  SamplePtr paper_sound;
};

// Plays the sequence over the last frame of the game; KEY_ESC cuts it short.
void game_over_sequence(BITMAP* picture);
