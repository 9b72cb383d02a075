// The options screen's picture, drawn from its state and never changing it.
#pragma once

#include <allegro.h>

#include "front/options_page.h"

// The page's background, the chosen row's lit panel (`lit_row`, masked)
// under its text, every row's label and value, and the foot's line.
void draw_options(BITMAP* target, BITMAP* background, BITMAP* lit_row, FONT* text_font,
                  const OptionsState& state);
