// Full-screen pictures of the game palette: title, menu items, the two
// score screens, the options screens with their lit row, and the picture a
// lost game uncovers.
#include <cmath>

#include "glyphs.h"
#include "paint.h"
#include "pictures.h"
#include "store/high_scores.h"
#include "symbols.h"

namespace gen {

namespace {

// Small deterministic generator so every build paints the same pictures.
struct Dice {
  unsigned state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
  }
};

// The night sky's shade of navy from the top row to the last.
constexpr double SKY_TOP = 0.03, SKY_BOTTOM = 0.30;

// Rows y0 to y1 of the starless sky.
void sky_rows(BITMAP* b, int y0, int y1) {
  const auto shade = [b](int y) { return SKY_TOP + (SKY_BOTTOM - SKY_TOP) * y / (b->h - 1); };
  vertical_gradient(b, 0, y0, b->w - 1, y1, NAVY, shade(y0), shade(y1));
}

void night_sky(BITMAP* b) {
  sky_rows(b, 0, b->h - 1);
  Dice dice{7};
  for (int i = 0; i < 70; ++i)
    putpixel(b, dice.below(b->w), dice.below(b->h * 2 / 3), NAVY.at(0.55 + dice.below(40) / 100.0));
}

// A bubble of colour `k`, with its symbol when `symbols` is set.
void bubble(BITMAP* b, double x, double y, double r, int k, bool symbols) {
  shaded_ball(b, x, y, r, bubble_ramp(k));
  if (symbols) paint_symbol(b, x, y, r, k);
}

// A heap of bubbles resting along the bottom edge.
void bubble_heap(BITMAP* b, int top, unsigned seed, bool symbols = false) {
  Dice dice{seed};
  for (int layer = 0; layer < 3; ++layer) {
    const int y = b->h - 6 - layer * 22 + (layer == 0 ? 8 : 0);
    for (int x = -10 + layer * 13 + dice.below(8); x < b->w + 16; x += 26 + dice.below(10)) {
      const double hump = std::sin(M_PI * x / b->w);
      if (y - 16 < top + (1 - hump) * 60) continue;
      bubble(b, x, y - layer * hump * 6, 15, dice.below(BUBBLE_COLOURS), symbols);
    }
  }
}

// Two rows of small bubbles along the bottom edge, none reaching above `top`.
void bubble_bank(BITMAP* b, int top, unsigned seed) {
  constexpr double R = 9;
  Dice dice{seed};
  for (int layer = 0; layer < 2; ++layer) {
    const double y = b->h - 3 - layer * 14;
    if (y - R - 1 < top) break;
    for (int x = -4 + layer * 10 + dice.below(6); x < b->w + 10; x += 19 + dice.below(5)) {
      const int colour = dice.below(BUBBLE_COLOURS);
      // Gaps in the upper row, so the bank reads as a heap, not a border.
      if (layer > 0 && dice.below(3) == 0) continue;
      bubble(b, x, y, R, colour, false);
    }
  }
}

// A rounded box: a dark field with a light rim.
void panel(BITMAP* b, int x0, int y0, int x1, int y1, int fill, int rim) {
  const int r = 8;
  for (int pass = 0; pass < 2; ++pass) {
    const int inset = pass;
    const int c = pass == 0 ? rim : fill;
    rectfill(b, x0 + r, y0 + inset, x1 - r, y1 - inset, c);
    rectfill(b, x0 + inset, y0 + r, x1 - inset, y1 - r, c);
    circlefill(b, x0 + r, y0 + r, r - inset, c);
    circlefill(b, x1 - r, y0 + r, r - inset, c);
    circlefill(b, x0 + r, y1 - r, r - inset, c);
    circlefill(b, x1 - r, y1 - r, r - inset, c);
  }
}

// The height of small text's capitals: one smoothing step of the design grid.
constexpr int SMALL_CAPS_H = GLYPH_CAP_ROWS * 2;

void centred_small_text(BITMAP* b, const char* text, int y, int colour) {
  small_text(b, text, (b->w - small_text_width(text)) / 2, y, colour);
}

void stand_figure(BITMAP* b, bool worried, int x, int y) {
  BITMAP* sheet = make_figure_sheet(worried);
  masked_blit(sheet, b, 0, 0, x, y, FIGURE_W, FIGURE_H);
  destroy_bitmap(sheet);
}

}  // namespace

BITMAP* make_title_background(bool symbols) {
  BITMAP* b = new_picture(SCREEN_WIDTH, SCREEN_HEIGHT);
  night_sky(b);
  constexpr int DOUBLINGS = 3, OUTLINE = 3, SHADOW = 5;
  // The sound note is placed by this bound, never over the headline.
  static_assert(
      TITLE_HEADLINE_Y + (GLYPH_ROWS << DOUBLINGS) + OUTLINE + SHADOW <= TITLE_HEADLINE_BOTTOM,
      "the title's headline runs past its bound");
  Lettering big;
  big.doublings = DOUBLINGS;
  big.outline_width = OUTLINE;
  big.shadow_offset = SHADOW;
  headline(b, "ZIRKULON", SCREEN_WIDTH / 2, TITLE_HEADLINE_Y, big);
  // Just under the headline's shadow, clear of PLAY's lit panel.
  constexpr int SUBTITLE_Y = 88;
  static_assert(SUBTITLE_Y + SMALL_CAPS_H < PLAY_ITEM_Y + TITLE_PANEL_Y,
                "the subtitle runs into PLAY's panel");
  centred_small_text(b, "A BUBBLE JUGGLING PUZZLE", SUBTITLE_Y, TEXT_COLOUR);
  // The game writes its keys under the menu as they are bound: no star may
  // read as a dot of that text, and nothing below may reach into it.
  constexpr int KEYS_END = TITLE_CONTROLS_Y + TITLE_CONTROLS_LINES * TITLE_CONTROLS_SPACING;
  sky_rows(b, TITLE_CONTROLS_Y - 2, KEYS_END);
  // A flat circle of bubbles around the figure, its top ball just below the
  // keys.
  constexpr double BALL = 14, RX = 110, RY = 45;
  constexpr double CY = KEYS_END + 3 + RY + BALL;
  for (int k = 0; k < 10; ++k) {
    const double a = M_PI * (0.95 + k / 9.0 * 1.1);
    bubble(b, SCREEN_WIDTH / 2 + std::cos(a) * RX, CY + std::sin(a) * RY, BALL, k % BUBBLE_COLOURS,
           symbols);
  }
  bubble_heap(b, 320, 11, symbols);
  // Standing in the circle, its feet on the heap's lowest row.
  constexpr int FIGURE_Y = static_cast<int>(CY) - 42;
  static_assert(FIGURE_Y + FIGURE_H <= SCREEN_HEIGHT, "the title's figure is cut off");
  stand_figure(b, false, (SCREEN_WIDTH - FIGURE_W) / 2, FIGURE_Y);
  return b;
}

BITMAP* make_menu_item(const char* label, bool highlighted) {
  BITMAP* b = new_picture(SCREEN_WIDTH, MENU_ITEM_H);
  Lettering style;
  style.doublings = 2;
  constexpr int MIDDLE = TITLE_PANEL_Y + TITLE_PANEL_H / 2;
  if (highlighted) {
    panel(b, TITLE_PANEL_X, TITLE_PANEL_Y, TITLE_PANEL_X + TITLE_PANEL_W - 1,
          TITLE_PANEL_Y + TITLE_PANEL_H - 1, NAVY.at(0.35), GOLD.at(0.7));
    // Near the panel's ends, clear of the longest word, OPTIONS.
    constexpr int BALL_INSET = 17, BALL = 10;
    static_assert(BALL_INSET > BALL + 2, "the lit item's balls overrun its panel");
    shaded_ball(b, TITLE_PANEL_X + BALL_INSET, MIDDLE, BALL, bubble_ramp(1));
    shaded_ball(b, SCREEN_WIDTH - TITLE_PANEL_X - BALL_INSET, MIDDLE, BALL, bubble_ramp(1));
    style.fill = GOLD;
  } else {
    style.fill = GREY;
    style.t_top = 0.95;
    style.t_bottom = 0.55;
  }
  const int caps_h = GLYPH_CAP_ROWS << style.doublings;
  headline(b, label, SCREEN_WIDTH / 2, MIDDLE - caps_h / 2, style);
  return b;
}

BITMAP* make_scores_background() {
  BITMAP* b = new_picture(SCREEN_WIDTH, SCREEN_HEIGHT);
  night_sky(b);
  headline(b, "HIGH SCORES", SCREEN_WIDTH / 2, 36, Lettering{});
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const int y = SCORE_FIRST_ROW_Y + SCORE_ROW_SPACING * i;
    panel(b, 30, y - 8, SCREEN_WIDTH - 31, y + FONT_CELL_H + 4, NAVY.at(0.16), NAVY.at(0.4));
    shaded_ball(b, 52, y + 8, 12, bubble_ramp(i));
    char digit[2] = {static_cast<char>('1' + i), 0};
    small_text(b, digit, 52 - 5, y + 1, OUTLINE_COLOUR);
  }
  // The game writes the keys over the heap: they change with what it can do.
  bubble_heap(b, SCORE_KEYS_Y, 23);
  return b;
}

BITMAP* make_options_background(const char* title) {
  BITMAP* b = new_picture(SCREEN_WIDTH, SCREEN_HEIGHT);
  night_sky(b);
  const Lettering style;
  headline(b, title, SCREEN_WIDTH / 2, OPTIONS_HEADLINE_Y, style);
  // A bubble either side, as on the title's lit item.
  constexpr int BALL_X = 64, BALL = 12;
  const int middle = OPTIONS_HEADLINE_Y + (GLYPH_CAP_ROWS << style.doublings) / 2;
  shaded_ball(b, BALL_X, middle, BALL, bubble_ramp(1));
  shaded_ball(b, SCREEN_WIDTH - BALL_X, middle, BALL, bubble_ramp(1));
  // The game writes the rows and the keys line from the first row's panel
  // down: plain sky there, so that no star reads as a dot of its text.
  constexpr int TEXT_END = OPTIONS_KEYS_Y + FONT_CELL_H;
  sky_rows(b, OPTIONS_FIRST_ROW_Y, TEXT_END);
  bubble_bank(b, TEXT_END + 2, 29);
  return b;
}

BITMAP* make_options_row_lit() {
  BITMAP* b = new_picture(OPTIONS_ROW_W, OPTIONS_ROW_H);
  // The title's lit panel, so that the chosen row reads as its chosen item.
  panel(b, 0, 0, OPTIONS_ROW_W - 1, OPTIONS_ROW_H - 1, NAVY.at(0.35), GOLD.at(0.7));
  return b;
}

BITMAP* make_name_background() {
  BITMAP* b = new_picture(SCREEN_WIDTH, SCREEN_HEIGHT);
  night_sky(b);
  headline(b, "WELL DONE!", SCREEN_WIDTH / 2, 34, Lettering{});
  centred_small_text(b, "YOUR SCORE IS AMONG THE BEST", 96, GREY.at(0.85));
  centred_small_text(b, "TYPE YOUR NAME, THEN ENTER", 124, GREY.at(0.85));
  // The field the typed name is centred in.
  panel(b, 4, NAME_ENTRY_Y - 12, SCREEN_WIDTH - 5, NAME_ENTRY_Y + FONT_CELL_H + 8, NAVY.at(0.08),
        LINE_COLOUR);
  bubble_heap(b, 290, 5);
  stand_figure(b, false, 165, 268);
  return b;
}

BITMAP* make_game_over_picture() {
  BITMAP* b = new_picture(SCREEN_WIDTH, SCREEN_HEIGHT);
  vertical_gradient(b, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, VIOLET, 0.05, 0.35);
  Lettering big;
  big.doublings = 3;
  big.fill = RED;
  big.t_top = 0.95;
  big.t_bottom = 0.4;
  big.outline_width = 3;
  big.shadow_offset = 5;
  headline(b, "GAME", SCREEN_WIDTH / 2, 50, big);
  headline(b, "OVER", SCREEN_WIDTH / 2, 130, big);
  bubble_heap(b, 270, 3);
  stand_figure(b, true, 165, 250);
  return b;
}

}  // namespace gen
