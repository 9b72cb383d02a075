// The game palette's indices that carry a meaning. The art generators paint
// with these and the game draws with them, so a picture and the code drawing
// over it can never disagree about a colour.
#pragma once

// Transparent in every sprite: the library's mask colour in 8-bit modes.
constexpr int MASK_COLOUR = 0;
// The play screen's background and the inside of its panels.
constexpr int BACKGROUND_COLOUR = 1;
// Light lines: the shadow of the wipe's page, frames in the art.
constexpr int LINE_COLOUR = 2;
// The timer bar and the edge of the wipe's page.
constexpr int TIMER_BAR_COLOUR = 3;
// Dark rims and outlines in the art.
constexpr int OUTLINE_COLOUR = 4;
// All text, the panels' border and the far edge of the wipe.
constexpr int TEXT_COLOUR = 5;

// The board's colours 1 to BUBBLE_COLOURS are the indices from 6 on.
constexpr int BUBBLE_COLOURS = 5;
constexpr int FIRST_BUBBLE_COLOUR = 6;
constexpr int bubble_colour(int board_colour) { return FIRST_BUBBLE_COLOUR + board_colour - 1; }
// The template bubble's body, which the game fills with the bubble colours.
constexpr int TEMPLATE_BODY_COLOUR = 11;

// White in the game palette, the grey ramp and the white palette alike:
// screens hand over on it, and the art uses it for pure white.
constexpr int HANDOVER_COLOUR = 255;
