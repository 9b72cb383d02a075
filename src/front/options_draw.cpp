/*
 * Paints the whole options page afresh from the state on each call, asking the page's rules for
 * the row count and every text, so that it holds no wording of its own.
 */
#include "front/options_draw.h"

#include "app/display/screen_layout.h"
#include "app/media/palette_indices.h"

namespace {
// Allegro's text calls take -1 as a background colour that leaves the picture behind the letters.
constexpr int TRANSPARENT = -1;
}  // namespace

void draw_options(BITMAP* target, BITMAP* background, BITMAP* lit_row, FONT* text_font,
                  const OptionsState& state) {
  blit(background, target, 0, 0, 0, 0, background->w, background->h);
  for (int row = 0; row < options_row_count(state); ++row) {
    const int top = OPTIONS_FIRST_ROW_Y + row * OPTIONS_ROW_SPACING;
    const bool chosen = row == state.chosen;
    if (chosen) draw_sprite(target, lit_row, OPTIONS_ROW_X, top);
    const int colour = chosen ? TEXT_COLOUR : LINE_COLOUR;
    const int text_y = top + OPTIONS_TEXT_DROP;
    textout_ex(target, text_font, options_row_label(state, row).c_str(),
               OPTIONS_ROW_X + OPTIONS_TEXT_INSET, text_y, colour, TRANSPARENT);
    textout_centre_ex(target, text_font, options_row_value(state, row).c_str(),
                      OPTIONS_VALUE_CENTRE_X, text_y, colour, TRANSPARENT);
  }
  // A note takes the brighter role of the chosen row's text colour; the usual key hints stay in
  // the line colour.
  textout_centre_ex(target, text_font, options_foot(state).c_str(), target->w / 2, OPTIONS_KEYS_Y,
                    state.note.empty() ? LINE_COLOUR : TEXT_COLOUR, TRANSPARENT);
}
