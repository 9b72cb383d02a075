/*
 * Paints the play screen back to front into the bitmap the caller passes: background, marker,
 * board, figure and score, with the held bubbles last so that they lie over the rest. The opening
 * frame and the game's frames are built from the same helpers. Sizes and positions come from small
 * functions that draw nothing, fed from the play state and the board's height. The pause picture
 * needs an already finished frame, which it dims in place before its panel goes on top.
 */
#include "play/play_draw.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/random.h"
#include "app/input/key_names.h"
#include "app/input/pad_codes.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "board/board.h"

namespace {

constexpr int TIMER_BAR_X = 4;
constexpr int TIMER_BAR_TOP = 354;
constexpr int TIMER_BAR_BOTTOM = 357;
// Leaves four pixels free on either side: at its longest the bar covers x 4 to width - 5.
constexpr int TIMER_BAR_MARGIN = 8;
constexpr int MARKER_Y = 20;
constexpr int MARKER_OFFSET_OPENING = 16;
constexpr int MARKER_OFFSET = 22;
constexpr int SCORE_X = 0;
constexpr int SCORE_Y = 360;
// In the last second before a row the board shakes by up to 5 pixels.
constexpr int SHAKE_TICKS = 60;
constexpr int SHAKE_RANGE = 6;
constexpr int NEARLY_FULL_MARGIN = 3;
constexpr int TRANSPARENT = -1;

// The pause panel: a border of PANEL_BORDER pixels, then this much room
// around and between its lines of text.
constexpr int PAUSE_PADDING = 10;
constexpr int PERCENT = 100;

// Multiplies before dividing, since DIM_PERCENT / PERCENT alone is 0 in integers: 255 becomes
// 10200 / 100 = 102.
int dimmed(int component) { return component * DIM_PERCENT / PERCENT; }

void draw_frame_base(BITMAP* target) {
  clear_to_color(target, BACKGROUND_COLOUR);
  BITMAP* panel = g_images[SLOT_BOTTOM_PANEL];
  BITMAP* side = g_images[SLOT_SIDE_PIECE];
  blit(panel, target, 0, 0, 0, PANEL_Y, panel->w, panel->h);
  blit(side, target, 0, 0, 0, 0, side->w, side->h);
  blit(side, target, 0, 0, target->w - side->w, 0, side->w, side->h);
}

void draw_marker(BITMAP* target, int x) {
  draw_sprite(target, static_cast<BITMAP*>(g_data[OBJ_COLUMN_MARKER].dat), x, MARKER_Y);
}

// The sheet holds two pictures side by side; the right one shows while the second half of a step
// is pending.
void draw_figure(BITMAP* target, const PlayState& s, const Board& board) {
  BITMAP* sheet = g_images[figure_sheet(board.max_height(), board.rows())];
  const int source_x = s.step_dir != 0 ? FIGURE_W : 0;
  masked_blit(sheet, target, source_x, 0, s.figure_x - FIGURE_LEFT_OF_X, FIGURE_Y, FIGURE_W,
              FIGURE_H);
}

void draw_score(BITMAP* target, const PlayState& s) {
  textprintf_ex(target, g_font, SCORE_X, SCORE_Y, TEXT_COLOUR, TRANSPARENT, "Score:%05i",
                s.game_score);
}

void draw_held_bubbles(BITMAP* target, const PlayState& s) {
  // A throw leaves held_colour as it was, so held_count alone tells whether the hands are empty.
  if (s.held_count == 0) return;
  BITMAP* bubble = g_images[SLOT_BUBBLE_STRIP + s.held_colour];
  const HeldBubbleLayout layout = held_bubble_layout(s.held_count, s.figure_x);
  for (int i = 0; i < layout.count; ++i) draw_sprite(target, bubble, layout.x[i], layout.y[i]);
}

}  // namespace

// The bar grows as the timer runs down: width 408 with 240 of 960 ticks left gives 400 * 0.75 =
// 300. The quotient is taken in double, as an integer one would drop the fraction. row_period must
// not be 0.
int timer_bar_length(int width, int row_timer, int row_period) {
  const float fraction = static_cast<float>(1.0 - static_cast<double>(row_timer) / row_period);
  return static_cast<int>(static_cast<float>(width - TIMER_BAR_MARGIN) * fraction);
}

int figure_sheet(int max_height, int rows) {
  return max_height >= rows - NEARLY_FULL_MARGIN ? SLOT_FIGURE_WORRIED : SLOT_FIGURE;
}

// A count outside 0 to 3 gets the layout of four, so a larger handful still fits the four-entry
// arrays.
HeldBubbleLayout held_bubble_layout(int held_count, int fx) {
  switch (held_count) {
    case 0: return {0, {}, {}};
    case 1: return {1, {fx - 4}, {310}};
    case 2: return {2, {fx - 8, fx + 8}, {300, 300}};
    case 3: return {3, {fx - 4, fx - 8, fx + 8}, {295, 305, 305}};
    default: return {4, {fx - 8, fx + 6, fx - 8, fx + 8}, {295, 295, 305, 305}};
  }
}

void draw_opening_frame(BITMAP* target, const PlayState& s, const Board& board) {
  draw_frame_base(target);
  draw_marker(target, s.figure_x + MARKER_OFFSET_OPENING);
  board.draw(target, BOARD_X, BOARD_Y);
  draw_figure(target, s, board);
  draw_score(target, s);
}

void draw_play_frame(BITMAP* target, const PlayState& s, const Board& board) {
  draw_frame_base(target);
  // A bar of length 0 still paints its first columns, as it always has.
  const int length = timer_bar_length(target->w, s.row_timer, s.row_period);
  rectfill(target, TIMER_BAR_X, TIMER_BAR_TOP, length + TIMER_BAR_X - 1, TIMER_BAR_BOTTOM,
           TIMER_BAR_COLOUR);
  draw_marker(target, s.figure_x + MARKER_OFFSET);
  // The shake draws from the effects' generator, never the board's.
  const int board_y = s.row_timer >= SHAKE_TICKS ? BOARD_Y : random_below(SHAKE_RANGE);
  // In the last 60 ticks board_y is a fresh value that replaces BOARD_Y, not an offset added to
  // it.
  board.draw(target, BOARD_X, board_y);
  draw_figure(target, s, board);
  draw_score(target, s);
  draw_held_bubbles(target, s);
}

void dim_bitmap(BITMAP* target, const RGB* palette) {
  const int depth = bitmap_color_depth(target);
  if (depth == 8) {
    // The nearest palette entry is searched once per colour, and each pixel is then a table
    // lookup. With a palette other than the frame's own, the indices would map to the wrong
    // colours.
    int darker[PAL_SIZE];
    for (int i = 0; i < PAL_SIZE; ++i)
      darker[i] =
          bestfit_color(palette, dimmed(palette[i].r), dimmed(palette[i].g), dimmed(palette[i].b));
    for (int y = 0; y < target->h; ++y)
      for (int x = 0; x < target->w; ++x) putpixel(target, x, y, darker[getpixel(target, x, y)]);
    return;
  }
  for (int y = 0; y < target->h; ++y)
    for (int x = 0; x < target->w; ++x) {
      const int c = getpixel(target, x, y);
      putpixel(target, x, y,
               makecol_depth(depth, dimmed(getr_depth(depth, c)), dimmed(getg_depth(depth, c)),
                             dimmed(getb_depth(depth, c))));
    }
}

std::string pause_hint(const PlayKeys& keys) {
  const char* name = key_name(keys.scancode[PLAY_KEY_PAUSE]);
  return std::string(name ? name : "Pause") + ": go on";
}

std::string pad_pause_hint(const PadButtons& pad) {
  return "Pad " + std::to_string(pad.button[PAD_PAUSE]) + ": go on   " +
         std::to_string(PAD_BACK_BUTTON) + ": give up";
}

void draw_pause(BITMAP* target, const RGB* palette, const std::string& hint,
                const std::string& pad_hint) {
  dim_bitmap(target, palette);
  // These pointers borrow from hint and pad_hint, so both strings must stay unchanged until the
  // last line is drawn.
  std::vector<const char*> lines = {PAUSE_TITLE, hint.c_str()};
  if (!pad_hint.empty()) lines.push_back(pad_hint.c_str());
  lines.push_back(PAUSE_KEYS[0]);
  lines.push_back(PAUSE_KEYS[1]);
  const int line_count = static_cast<int>(lines.size());
  const int line_h = text_height(g_font);
  int text_w = 0;
  for (const char* line : lines) text_w = std::max(text_w, text_length(g_font, line));
  const int w = text_w + 2 * (PANEL_BORDER + PAUSE_PADDING);
  // There is a gap above, between and below the lines, hence one more gap than lines: 4 lines take
  // 50 pixels of padding.
  const int h = line_count * line_h + 2 * PANEL_BORDER + (line_count + 1) * PAUSE_PADDING;
  const int left = (target->w - w) / 2;
  const int top = (target->h - h) / 2;
  // The border is what stays visible of this box once the smaller one is painted inside it.
  rectfill(target, left, top, left + w - 1, top + h - 1, TEXT_COLOUR);
  rectfill(target, left + PANEL_BORDER, top + PANEL_BORDER, left + w - 1 - PANEL_BORDER,
           top + h - 1 - PANEL_BORDER, BACKGROUND_COLOUR);
  int y = top + PANEL_BORDER + PAUSE_PADDING;
  for (const char* line : lines) {
    textout_centre_ex(target, g_font, line, target->w / 2, y, TEXT_COLOUR, TRANSPARENT);
    y += line_h + PAUSE_PADDING;
  }
}
