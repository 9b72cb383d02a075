/*
 * Runs the closing animation as a small state machine over plain numbers, which the screen class
 * turns into pixels. A step advances the current phase by one tick, through flight, cutting,
 * falling and hold. When that tick reports a cut, the sheet is rebuilt from an untouched copy of
 * the last game frame. Drawing then chooses by phase which of sheet and picture to show, with the
 * sprite on top.
 */
#include "play/game_over.h"

#include <new>

#include "app/base/resource.h"
#include "app/display/screen.h"
#include "app/input/platform/key_presses.h"
#include "app/media/images.h"
#include "app/media/sound.h"

namespace {

constexpr float FLIGHT_START_X = 180.0f;
constexpr float FLIGHT_START_Y = 400.0f;
constexpr float FLIGHT_START_VY = -8.0f;
constexpr float FLIGHT_START_AX = 0.015f;
constexpr float FLIGHT_START_AY = -0.2f;
// Per tick of flight the sideways pull grows and the lift fades.
constexpr double FLIGHT_AX_GROWTH = 1.25;
constexpr double FLIGHT_AY_DECAY = 0.8;
constexpr float CUT_LINE_Y = 150.0f;

constexpr int CUT_INTERVAL_TICKS = 5;
constexpr int MAX_CUTS = 2;
constexpr float BAND_PER_CUT = 8.0f;

constexpr float FALL_START_VY = 0.2f;
constexpr float FALL_START_AY = 0.02f;
constexpr double FALL_AX_DECAY = 0.8;
constexpr double FALL_AY_GROWTH = 1.5;
constexpr float FALL_DISTANCE = 400.0f;

constexpr int HOLD_TICKS = 120;

constexpr int STAMP_DROP = 100;

// Position moves by the old velocity before the velocity changes. From y 400 at -8 per tick, the
// sprite passes the cut line on the 29th tick, at about y 144.
void fly(GameOverState& s) {
  s.x += s.vx;
  s.y += s.vy;
  s.vx += s.ax;
  s.vy += s.ay;
  s.ax *= FLIGHT_AX_GROWTH;
  s.ay *= FLIGHT_AY_DECAY;
  if (s.y < CUT_LINE_Y) s.phase = PHASE_CUTTING;
}

// With an interval of 5, the cuts come on the 5th and 10th ticks of this phase with bands of 8 and
// 16, and the fall is set up on the 15th. The sprite does not move meanwhile.
GameOverCut cut(GameOverState& s) {
  --s.countdown;
  if (s.countdown > 0) return NO_CUT;
  s.countdown = CUT_INTERVAL_TICKS;
  if (s.cuts >= MAX_CUTS) {
    s.phase = PHASE_FALLING;
    // Drops what is left of the flight's motion, so the sprite falls straight down.
    s.ay = FALL_START_AY;
    s.ax = 0.0f;
    s.vx = 0.0f;
    s.vy = FALL_START_VY;
    return NO_CUT;
  }
  ++s.cuts;
  s.band = BAND_PER_CUT * static_cast<float>(s.cuts);
  return s.cuts == 1 ? FIRST_CUT : SECOND_CUT;
}

void fall(GameOverState& s) {
  s.x += s.vx;
  s.y += s.vy;
  // Sheet and sprite advance by the same amount, so the sprite keeps its place on the falling
  // sheet. The distance is passed on the 21st tick, at about 402.
  s.slide += s.vy;
  s.vx += s.ax;
  s.vy += s.ay;
  s.ax *= FALL_AX_DECAY;
  s.ay *= FALL_AY_GROWTH;
  if (s.slide > FALL_DISTANCE) s.phase = PHASE_HOLD;
}

// The sequence cannot run without its copies; a bitmap the size of the screen
// that cannot be made means memory has run out.
BitmapPtr copy_or_fail(BITMAP* source) {
  BitmapPtr copy(copy_bitmap(source));
  if (!copy) throw std::bad_alloc();
  return copy;
}

}  // namespace

GameOverState start_game_over(int flyer_width) {
  GameOverState s;
  s.x = FLIGHT_START_X - static_cast<float>(flyer_width);
  s.y = FLIGHT_START_Y;
  s.vy = FLIGHT_START_VY;
  s.ax = FLIGHT_START_AX;
  s.ay = FLIGHT_START_AY;
  s.countdown = CUT_INTERVAL_TICKS;
  s.hold = HOLD_TICKS;
  return s;
}

GameOverCut game_over_step(GameOverState& s) {
  switch (s.phase) {
    case PHASE_FLIGHT: fly(s); break;
    case PHASE_CUTTING: return cut(s);
    case PHASE_FALLING: fall(s); break;
    default:
      --s.hold;
      // Tested after the decrement, so a hold of 120 ends on the 121st tick.
      if (s.hold < 0) s.done = true;
      break;
  }
  return NO_CUT;
}

int flyer_slot(const GameOverState& s) { return SLOT_FLYER_0 + s.cuts; }

void cut_sheet(BITMAP* sheet, BITMAP* clean, int band) {
  const int mask = bitmap_mask_color(sheet);
  rectfill(sheet, 0, 0, sheet->w, band, mask);
  blit(clean, sheet, 0, 0, 0, band, sheet->w, clean->h / 2);
  // Must follow the first blit, whose last rows it covers: for 480 rows and a band of 8, the upper
  // half fills rows 8 to 247 and this one starts at 232.
  blit(clean, sheet, 0, clean->h / 2 + band, 0, sheet->h / 2 - band, clean->w, clean->h / 2);
  rectfill(sheet, 0, sheet->h - band, sheet->w, sheet->h, mask);
}

void stamp_position(const GameOverState& s, int flyer_width, int stamp_w, int stamp_h, int* x,
                    int* y) {
  *x = static_cast<int>(s.x) + flyer_width / 2 - stamp_w / 2;
  *y = static_cast<int>(s.y) - stamp_h / 2 + STAMP_DROP;
}

void draw_game_over(BITMAP* target, const GameOverState& s, BITMAP* sheet, BITMAP* picture) {
  switch (s.phase) {
    case PHASE_FLIGHT: blit(sheet, target, 0, 0, 0, 0, sheet->w, sheet->h); break;
    case PHASE_CUTTING:
    case PHASE_FALLING:
      // The cut bands are mask colour, so the picture shows through them.
      blit(picture, target, 0, 0, 0, 0, sheet->w, sheet->h);
      draw_sprite(target, sheet, 0, static_cast<int>(s.slide));
      break;
    default: blit(picture, target, 0, 0, 0, 0, picture->w, picture->h); break;
  }
  draw_sprite(target, g_images[flyer_slot(s)], static_cast<int>(s.x), static_cast<int>(s.y));
}

// Needs the game's last frame still in g_back_buffer, since draw() overwrites it, and g_images
// already loaded.
GameOverScreen::GameOverScreen(BITMAP* game_over_picture)
    : picture(game_over_picture),
      sheet(copy_or_fail(g_back_buffer)),
      clean_copy(copy_or_fail(g_back_buffer)),
      state_(start_game_over(g_images[SLOT_FLYER_0]->w)),
      paper_sound(load_sound("paper.wav")) {}

void GameOverScreen::step() {
  const GameOverCut made = game_over_step(state_);
  if (made == NO_CUT) return;
  cut_sheet(sheet.get(), clean_copy.get(), static_cast<int>(state_.band));
  if (made != SECOND_CUT) return;
  play_once(paper_sound.get());
  BITMAP* stamp = g_images[SLOT_STAMP];
  int x = 0, y = 0;
  stamp_position(state_, g_images[flyer_slot(state_)]->w, stamp->w, stamp->h, &x, &y);
  // Goes on after cut_sheet(), which would paint over it. The slide is still 0, so screen
  // positions are also sheet positions.
  draw_sprite(sheet.get(), stamp, x, y);
}

void GameOverScreen::draw() {
  draw_game_over(g_back_buffer, state_, sheet.get(), picture);
  present();
}

void GameOverScreen::after_draw() {
  if (key_down(KEY_ESC)) state_.done = true;
}

void game_over_sequence(BITMAP* picture) {
  GameOverScreen sequence(picture);
  run_tick_loop(sequence, false);
}
